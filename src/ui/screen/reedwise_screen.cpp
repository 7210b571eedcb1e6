#include "ui/screen/reedwise_screen.h"

#include "bendometer/bendometer.h"
#include "l10n/interface_language.h"
#include "presentation/palette.h"
#include "ui/bendometer/bendometer_dialogs.h"
#include "ui/bendometer/bendometer_panel.h"
#include "ui/chart/chart_actions.h"
#include "ui/diagram/diagram_panel.h"
#include "ui/kit/bottom_sheet.h"
#include "ui/links/partner_site_link.h"
#include "ui/piano/piano_keyboard.h"
#include "ui/screen/app_bar.h"
#include "ui/screen/progress_spinner.h"
#include "ui/screen/surface.h"
#include "ui/screen/transient_message.h"
#include "ui/selection/selection_controls.h"
#include "ui/settings_sheet/settings_content.h"
#include "ui/setup/setup_actions.h"
#include "ui/tab_sheet/tab_sheet.h"
#include "ui/theme/poster_theme.h"
#include "ui/theme/text_scale.h"
#include "ui/trainer/trainer_panel.h"
#include "ui/tuning_editor/tuning_actions.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace reedwise {

namespace {

const QMargins bandMargins(8, 16, 8, 16);

// Awaits a dialog, then gives the keyboard focus back to the control that had it when the
// dialog opened (its opener), with the look it had.
QCoro::Task<std::optional<double>> returningFocus(QCoro::Task<std::optional<double>> dialog,
                                                  QPointer<QWidget> opener) {
    const std::optional<double> value = co_await dialog;
    if (opener && opener->isVisible() && opener->isEnabled()) {
        opener->activateWindow();
        opener->setFocus(Qt::ActiveWindowFocusReason);
    }
    co_return value;
}

} // namespace

ReedwiseScreen::ReedwiseScreen(PlatformServices services, const InterfaceLanguage& language,
                               ReedwiseScreenState::LanguageCallback onLanguageChanged,
                               ReedwiseScreenState::Parts parts, QWidget* parent)
    : QWidget(parent)
    , m_state(std::make_unique<ReedwiseScreenState>(
          std::move(services), language, std::move(onLanguageChanged), std::move(parts))) {
    setObjectName(QStringLiteral("reedwise-screen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(palette::white));
    setPalette(pal);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    m_view = std::make_unique<ScreenView>(this);
    m_view->setObjectName(QStringLiteral("screen-view"));
    frame->addWidget(m_view.get());

    auto* column = new QVBoxLayout(m_view.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = new AppBar(
        *m_state, [this] { emit settingsRequested(); }, [this] { showTabSheet(); }, m_view.get());
    connect(this, &ReedwiseScreen::settingsRequested, this, &ReedwiseScreen::showSettings);
    column->addWidget(m_appBar);

    m_bodyStack = new QStackedLayout;
    m_spinnerPage = new QWidget(m_view.get());
    m_spinnerPage->setObjectName(QStringLiteral("loading-page"));
    auto* spinnerLayout = new QVBoxLayout(m_spinnerPage);
    m_spinner = new ProgressSpinner(m_spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_bodyStack->addWidget(m_spinnerPage);
    column->addLayout(m_bodyStack, 1);

    m_message = new TransientMessage(this);
    connect(m_state.get(), &ReedwiseScreenState::notified, m_message,
            &TransientMessage::showMessage);
    connect(m_state.get(), &ReedwiseScreenState::changed, this, &ReedwiseScreen::build);

    // The Bendometer's dialogs open over this screen, in the interface language; they belong to
    // the view, so they close before the controller goes.
    QPointer<ReedwiseScreen> self(this);
    ReedwiseScreenState::BendometerDialogs dialogs;
    dialogs.editA4 = [self](double current) -> QCoro::Task<std::optional<double>> {
        if (!self) {
            return []() -> QCoro::Task<std::optional<double>> { co_return std::nullopt; }();
        }
        return returningFocus(
            showBendometerA4Editor(self->m_view.get(), self->m_state->language().locale(), current),
            QApplication::focusWidget());
    };
    dialogs.calibrate = [self](Bendometer& meter) -> QCoro::Task<std::optional<double>> {
        if (!self) {
            return []() -> QCoro::Task<std::optional<double>> { co_return std::nullopt; }();
        }
        return returningFocus(showBendometerCalibration(self->m_view.get(),
                                                        self->m_state->language().locale(), meter),
                              QApplication::focusWidget());
    };
    m_state->setBendometerDialogs(std::move(dialogs));

    // Print and export the chart of what the screen shows, from anywhere in the window.
    m_chartActions = new ChartActions(
        this, language,
        [this] {
            // With the tab sheet open, its tab is printed under the chart.
            return chartInputFor(m_state->settings(), m_state->language().locale(), false,
                                 m_tabSheet && m_tabSheet->isVisible());
        },
        [this](const QString& message) { m_state->notify(message); });
    addActions(m_chartActions->actions());
    m_setupActions = new SetupActions(this, *m_state);
    addActions(m_setupActions->actions());
    m_tuningActions = new TuningActions(this, *m_state);
    addActions(m_tuningActions->actions());

    watchWindow();
    updateViewMetrics();
    build();
    m_state->initState();
}

ReedwiseScreen::~ReedwiseScreen() = default;

Surface* ReedwiseScreen::surface(const QString& key, QWidget* content, const QMargins& margins,
                                 QColor backgroundColor) {
    return new Surface(key, content, margins, backgroundColor);
}

void ReedwiseScreen::build() {
    m_chartActions->refreshTexts();
    m_setupActions->refreshTexts();
    m_tuningActions->refreshTexts();
    for (QAction* action :
         m_chartActions->actions() + m_setupActions->actions() + m_tuningActions->actions()) {
        action->setEnabled(!m_state->loading());
    }
    if (m_state->loading()) {
        m_bodyStack->setCurrentWidget(m_spinnerPage);
        return;
    }
    screenBody();
    if (m_firstFocusPending && (hasFocus() || !QApplication::focusWidget())) {
        focusFirstControl();
    }
}

void ReedwiseScreen::focusFirstControl() {
    const QList<QWidget*> stops = focusStops();
    m_firstFocusPending = stops.isEmpty();
    if (stops.isEmpty()) {
        // Holds the focus meanwhile, so that Tab still starts at the app bar.
        setFocus(Qt::OtherFocusReason);
        return;
    }
    stops.first()->setFocus(Qt::OtherFocusReason);
}

Surface* ReedwiseScreen::harpSurface() {
    auto* panel = new DiagramPanel(*m_state);
    // Right click or the Menu key on the diagram offers print, export, the setup file and the
    // tuning editor.
    panel->setContextMenuPolicy(Qt::ActionsContextMenu);
    panel->addActions(m_chartActions->actions());
    panel->addActions(m_setupActions->actions());
    panel->addActions(m_tuningActions->actions());
    return surface(QStringLiteral("harp-surface"), panel, bandMargins,
                   QColor::fromRgba(palette::white));
}

Surface* ReedwiseScreen::pianoSurface() {
    return surface(QStringLiteral("piano-surface"), new PianoKeyboard(*m_state), bandMargins,
                   QColor::fromRgba(palette::band));
}

QWidget* ReedwiseScreen::footer() {
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("footer-surface"));
    footer->setAutoFillBackground(true);
    QPalette pal = footer->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(palette::band));
    footer->setPalette(pal);
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pianoSurface());
    // The partner-site link goes below the piano band.
    layout->addWidget(new PartnerSiteLink(*m_state));
    return footer;
}

void ReedwiseScreen::screenBody() {
    const bool open = m_state->bendometerOpen();
    if (m_scroll && m_builtSection == open) {
        m_bodyStack->setCurrentWidget(m_scroll);
        return;
    }
    if (!m_harp) {
        m_harp = harpSurface();
    }
    if (!m_footer) {
        m_footer = footer();
    }

    // A new scroll view per section; the harp band and the footer move into it.
    auto* scroll = new QScrollArea(m_view.get());
    scroll->setObjectName(open ? QStringLiteral("bendometer-scroll")
                               : QStringLiteral("main-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a focus stop of its own: it scrolls to whatever control takes the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("screen-body"));
    column->setAutoFillBackground(true);
    QPalette pal = column->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(palette::white));
    column->setPalette(pal);
    auto* blocks = new QVBoxLayout(column);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(0);
    Surface* top =
        open ? surface(QStringLiteral("bendometer-surface"), new BendometerPanel(*m_state),
                       QMargins(8, 8, 8, 8), QColor::fromRgba(palette::band))
             : surface(QStringLiteral("selection-surface"),
                       new SelectionControls(*m_state, m_tuningActions), bandMargins,
                       QColor::fromRgba(palette::band));
    // Extra height goes between the blocks: the footer sits at the bottom edge.
    blocks->addWidget(top);
    if (open) {
        // The bend trainer under the meter.
        blocks->addWidget(surface(QStringLiteral("trainer-surface"), new TrainerPanel(*m_state),
                                  QMargins(8, 0, 8, 8), QColor::fromRgba(palette::band)));
    }
    blocks->addStretch(1);
    blocks->addWidget(m_harp);
    blocks->addStretch(1);
    blocks->addWidget(m_footer);
    scroll->setWidget(column);

    QScrollArea* previous = m_scroll;
    m_scroll = scroll;
    m_builtSection = open;
    m_bodyStack->addWidget(scroll);
    m_bodyStack->setCurrentWidget(scroll);
    if (previous) {
        m_bodyStack->removeWidget(previous);
        delete previous; // the harp band and footer have been moved out of it
    }
    m_message->raise();
}

void ReedwiseScreen::showSettings() {
    if (m_sheet || m_state->loading()) {
        return;
    }
    auto* content = new SettingsContent(*m_state, [this] {
        if (m_sheet) {
            m_sheet->close();
        }
    });
    // Under the view, so that it goes before the controller it reads.
    m_sheet = new BottomSheet(content, m_appBar->settingsButton(), m_view.get());
    m_appBar->setShortcutsEnabled(false);
    connect(m_sheet, &BottomSheet::closed, m_appBar,
            [this] { m_appBar->setShortcutsEnabled(true); });
    m_sheet->open();
    m_view->setShield(m_sheet);
    // Messages show over the dimmed screen.
    m_message->raise();
}

TabSheet* ReedwiseScreen::tabSheet() const {
    return m_tabSheet;
}

void ReedwiseScreen::showTabSheet() {
    if (m_state->loading()) {
        return;
    }
    if (!m_tabSheet) {
        // Under the view, so that it goes before the controller it reads.
        m_tabSheet = new TabSheet(*m_state, m_view.get());
        m_tabSheet->setChartActions(m_chartActions->printAction(), m_chartActions->exportAction());
    }
    m_tabSheet->show();
    m_tabSheet->raise();
    m_tabSheet->activateWindow();
}

void ReedwiseScreen::updateViewMetrics() {
    const QWidget* top = window();
    m_state->setViewMetrics(top ? top->height() : height(), systemTextScale());
}

void ReedwiseScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateViewMetrics();
    m_message->reposition();
}

QList<QWidget*> ReedwiseScreen::focusStops() const {
    const auto stopsIn = [this](const QWidget* root) {
        QList<QWidget*> stops;
        if (!root) {
            return stops;
        }
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
                !w->focusProxy()) {
                stops.append(w);
            }
        }
        struct Placed {
            QWidget* widget;
            QRect box;
        };
        QList<Placed> placed;
        for (QWidget* w : stops) {
            placed.append({w, QRect(w->mapTo(this, QPoint(0, 0)), w->size())});
        }
        std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            return a.box.top() != b.box.top() ? a.box.top() < b.box.top()
                                              : a.box.left() < b.box.left();
        });
        // A line: the controls that overlap the first one's height, read left to right.
        QList<QWidget*> ordered;
        for (qsizetype start = 0; start < placed.size();) {
            qsizetype end = start + 1;
            while (end < placed.size() && placed[end].box.top() <= placed[start].box.bottom()) {
                ++end;
            }
            std::stable_sort(
                placed.begin() + start, placed.begin() + end,
                [](const Placed& a, const Placed& b) { return a.box.left() < b.box.left(); });
            for (qsizetype i = start; i < end; ++i) {
                ordered.append(placed[i].widget);
            }
            start = end;
        }
        return ordered;
    };
    QList<QWidget*> stops = stopsIn(m_appBar);
    if (m_scroll && m_bodyStack->currentWidget() == m_scroll) {
        stops += stopsIn(m_scroll->widget());
    }
    return stops;
}

bool ReedwiseScreen::focusNextPrevChild(bool next) {
    const QList<QWidget*> stops = focusStops();
    QWidget* current = QApplication::focusWidget();
    const qsizetype at = stops.indexOf(current);
    // Focus elsewhere in the window (a sheet over the screen) keeps Qt's own order.
    if (stops.isEmpty() ||
        (at < 0 && current && isAncestorOf(current) && !m_appBar->isAncestorOf(current) &&
         !(m_scroll && m_scroll->isAncestorOf(current)))) {
        return QWidget::focusNextPrevChild(next);
    }
    const qsizetype count = stops.size();
    const qsizetype target =
        at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    QWidget* stop = stops[target];
    stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Every scroll view around the control brings it into sight.
    for (QWidget* p = stop->parentWidget(); p && p != this; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p);
            area && area->widget() && area->widget()->isAncestorOf(stop)) {
            area->ensureWidgetVisible(stop, 0, 0);
        }
    }
    return true;
}

bool ReedwiseScreen::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationFontChange) {
        updateViewMetrics();
    } else if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        // An ancestor may have moved into another window meanwhile.
        watchWindow();
    }
    return QWidget::event(event);
}

void ReedwiseScreen::watchWindow() {
    // Widgets under a style sheet are not sent the application's font change; their window is.
    QWidget* top = window();
    if (top == m_watchedWindow) {
        return;
    }
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
    }
    m_watchedWindow = top != this ? top : nullptr;
    if (m_watchedWindow) {
        m_watchedWindow->installEventFilter(this);
    }
}

bool ReedwiseScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::ApplicationFontChange) {
        updateViewMetrics();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace reedwise
