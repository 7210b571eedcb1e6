#include "ui/screen/reedwise_screen.h"

#include "ui/screen/app_bar.h"
#include "ui/screen/progress_spinner.h"
#include "ui/screen/surface.h"
#include "ui/screen/transient_message.h"
#include "ui/selection/selection_controls.h"
#include "ui/theme/poster_theme.h"
#include "ui/theme/text_scale.h"

#if __has_include("ui/diagram/diagram_panel.h")
#include "ui/diagram/diagram_panel.h"
#define REEDWISE_HAS_DIAGRAM_PANEL 1
#endif

#include <QEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace reedwise {

namespace {

const QMargins bandMargins(8, 16, 8, 16);

QWidget* emptyContent(const char* key) {
    auto* content = new QWidget;
    content->setObjectName(QLatin1String(key));
    return content;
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
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = new AppBar(*m_state, this);
    connect(m_appBar, &AppBar::settingsRequested, this, &ReedwiseScreen::settingsRequested);
    column->addWidget(m_appBar);

    m_bodyStack = new QStackedLayout;
    m_spinnerPage = new QWidget(this);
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

    updateViewMetrics();
    build();
    m_state->initState();
}

ReedwiseScreen::~ReedwiseScreen() {
    // The panels read the controller: they go first, then the controller is disposed.
    delete m_scroll;
    delete m_harp;
    delete m_footer;
    m_state->dispose();
}

Surface* ReedwiseScreen::surface(const QString& key, QWidget* content, const QMargins& margins,
                                 QColor backgroundColor) {
    return new Surface(key, content, margins, backgroundColor);
}

void ReedwiseScreen::build() {
    m_appBar->refresh();
    if (m_state->loading()) {
        m_bodyStack->setCurrentWidget(m_spinnerPage);
        return;
    }
    screenBody();
}

Surface* ReedwiseScreen::harpSurface() {
    QWidget* panel = nullptr;
#ifdef REEDWISE_HAS_DIAGRAM_PANEL
    panel = new DiagramPanel(*m_state);
#else
    panel = emptyContent("harp-diagram");
#endif
    return surface(QStringLiteral("harp-surface"), panel, bandMargins, Qt::white);
}

Surface* ReedwiseScreen::pianoSurface() {
    return surface(QStringLiteral("piano-surface"), emptyContent("piano-keyboard-place"),
                   bandMargins, QColor::fromRgba(posterColors::band));
}

QWidget* ReedwiseScreen::footer() {
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("footer-surface"));
    footer->setAutoFillBackground(true);
    QPalette pal = footer->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(posterColors::band));
    footer->setPalette(pal);
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pianoSurface());
    // The partner-site link goes below the piano band.
    auto* link = emptyContent("partner-site-place");
    layout->addWidget(link);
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
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(open ? QStringLiteral("bendometer-scroll")
                               : QStringLiteral("main-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("screen-body"));
    column->setAutoFillBackground(true);
    QPalette pal = column->palette();
    pal.setColor(QPalette::Window, Qt::white);
    column->setPalette(pal);
    auto* blocks = new QVBoxLayout(column);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(0);
    Surface* top =
        open ? surface(QStringLiteral("bendometer-surface"), emptyContent("bendometer-panel-place"),
                       QMargins(8, 8, 8, 8), QColor::fromRgba(posterColors::band))
             : surface(QStringLiteral("selection-surface"), new SelectionControls(*m_state),
                       bandMargins, QColor::fromRgba(posterColors::band));
    // Extra height goes between the blocks: the footer sits at the bottom edge.
    blocks->addWidget(top);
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

void ReedwiseScreen::updateViewMetrics() {
    const QWidget* top = window();
    m_state->setViewMetrics(top ? top->height() : height(), systemTextScale());
}

void ReedwiseScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateViewMetrics();
    m_message->reposition();
}

bool ReedwiseScreen::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationFontChange) {
        updateViewMetrics();
    }
    return QWidget::event(event);
}

} // namespace reedwise
