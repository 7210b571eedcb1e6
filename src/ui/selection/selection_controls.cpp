#include "ui/selection/selection_controls.h"

#include "l10n/app_strings.h"
#include "presentation/diagram_input.h"
#include "ui/kit/labelled_dropdown.h"
#include "ui/kit/slider_icon.h"
#include "ui/kit/toggle_chip.h"
#include "ui/selection/selection_choices.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace reedwise {

namespace {

constexpr int gap = 8;

QStringList keyNameList() {
    QStringList names;
    for (const QString& name : keyNames()) {
        names.append(name);
    }
    return names;
}

int scaled(double width, double textScale) {
    return int(std::round(width * effectiveTextScale(textScale)));
}

} // namespace

SelectionControls::SelectionControls(SelectionInput input, SelectionActions actions,
                                     QWidget* scalePanel, QWidget* parent)
    : QWidget(parent)
    , m_input(std::move(input))
    , m_actions(std::move(actions))
    , m_scalePanel(scalePanel) {
    setObjectName(QStringLiteral("selection-controls"));
    const auto make = [this](const char* key, SelectionField field) {
        return new LabelledDropdown(
            QLatin1String(key), {}, [this, field](int value) { choose(int(field), value); }, this);
    };
    m_harpKey = make("harp-key", SelectionField::harpKey);
    m_tuning = make("harp-tuning", SelectionField::tuning);
    m_position = make("harp-position", SelectionField::position);
    m_melodyKey = make("melody-key", SelectionField::melodyKey);
    m_scale = make("melody-scale", SelectionField::scale);
    m_slider = new ToggleChip(QStringLiteral("show-slider"), this);
    m_slider->setShowsCheckmark(false);
    m_slider->setPadded(false);
    m_slider->setSymbol([](QPainter& painter,
                           const QRectF& box) { SliderIcon::paint(painter, box.topLeft(), false); },
                        SliderIcon::iconSize(false));
    connect(m_slider, &ToggleChip::toggledByUser, this,
            [this](bool on) { choose(int(SelectionField::slider), on ? 1 : 0); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap);
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(gap);
    row1->addWidget(m_harpKey);
    row1->addWidget(m_tuning, 1);
    row1->addWidget(m_position);
    auto* row2 = new QHBoxLayout;
    row2->setSpacing(gap);
    row2->addWidget(m_melodyKey);
    row2->addWidget(m_scale, 1);
    auto* row3 = new QHBoxLayout;
    row3->setSpacing(gap);
    row3->addWidget(m_slider, 0, Qt::AlignVCenter);
    if (m_scalePanel) {
        m_scalePanel->setParent(this);
        row3->addWidget(m_scalePanel, 1);
    } else {
        row3->addStretch(1);
    }
    column->addLayout(row1);
    column->addLayout(row2);
    column->addLayout(row3);

    // Keyboard order follows reading order.
    setTabOrder(m_harpKey, m_tuning);
    setTabOrder(m_tuning, m_position);
    setTabOrder(m_position, m_melodyKey);
    setTabOrder(m_melodyKey, m_scale);
    setTabOrder(m_scale, m_slider);
    if (m_scalePanel) {
        // The panel may have been made first: its controls follow the chip, in their order.
        QList<QWidget*> inPanel;
        for (QWidget* w = m_scalePanel->nextInFocusChain(); w != m_scalePanel;
             w = w->nextInFocusChain()) {
            if (m_scalePanel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) {
                inPanel.append(w);
            }
        }
        QWidget* previous = m_slider;
        for (QWidget* w : inPanel) {
            setTabOrder(previous, w);
            previous = w;
        }
    }
    rebuild();
}

void SelectionControls::setInput(SelectionInput input) {
    m_input = std::move(input);
    rebuild();
}

LabelledDropdown* SelectionControls::dropdown(const QString& key) const {
    for (LabelledDropdown* dropdown : {m_harpKey, m_tuning, m_position, m_melodyKey, m_scale}) {
        if (dropdown->objectName() == key) {
            return dropdown;
        }
    }
    return nullptr;
}

int SelectionControls::windowWidth() const {
    return window()->width();
}

void SelectionControls::rebuild() {
    const AppSettings& settings = m_input.settings;
    const QLocale& locale = m_input.locale;
    const double textScale = m_input.textScale;
    const KeySelection keys = settings.keys();
    const QList<DropdownItem> keyItems = LabelledDropdown::items(keyNameList());

    m_harpKey->setFixedWidth(scaled(76, textScale));
    m_harpKey->setModel({keyItems, uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Harp")),
                         keys.harpKey(), std::nullopt, std::nullopt});

    const DropdownChoices tunings = tuningChoices(locale, settings.customTunings());
    m_tuning->setModel({tunings.items, uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Tuning")),
                        settings.tuningIndex(), tuningMenuWidth(textScale, windowWidth()),
                        tunings.selectedLabels});
    QList<DropdownCommand> tuningCommands;
    if (m_editTuning) {
        tuningCommands.append({QStringLiteral("harp-tuning-edit"),
                               uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Edit…")),
                               m_editTuning});
    }
    if (m_newTuning) {
        tuningCommands.append({QStringLiteral("harp-tuning-new"),
                               uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "New…")), m_newTuning});
    }
    m_tuning->setCommands(std::move(tuningCommands));

    const DropdownChoices positions = positionChoices(keys.harpKey());
    m_position->setFixedWidth(scaled(80, textScale));
    m_position->setModel({positions.items,
                          uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Position")),
                          keys.position(), std::nullopt, positions.selectedLabels});

    m_melodyKey->setFixedWidth(scaled(76, textScale));
    m_melodyKey->setModel({keyItems, uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Tonic")),
                           keys.melodyKey(), std::nullopt, std::nullopt});

    m_scale->setModel({scaleItems(locale), uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Scale")),
                       settings.scaleIndex(), std::nullopt, std::nullopt});

    m_slider->setFixedSize(scaled(76, textScale), scaled(36, textScale));
    m_slider->setSelected(settings.slider());
    m_slider->setAccessibleName(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Slider")));
}

void SelectionControls::setTuningCommands(std::function<void()> edit,
                                          std::function<void()> create) {
    m_editTuning = std::move(edit);
    m_newTuning = std::move(create);
    rebuild();
}

void SelectionControls::refreshTuningMenuWidth() {
    DropdownModel model = m_tuning->model();
    const int width = tuningMenuWidth(m_input.textScale, windowWidth());
    if (model.menuWidth != width) {
        model.menuWidth = width;
        m_tuning->setModel(std::move(model));
    }
}

void SelectionControls::choose(int field, int value) {
    const auto change = m_actions.change;
    if (change) {
        change(chosenSettings(m_input.settings, SelectionField(field), value));
    }
}

void SelectionControls::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QWidget* top = window();
    if (top != this && top != m_watchedWindow) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
        }
        top->installEventFilter(this);
        m_watchedWindow = top;
    }
    refreshTuningMenuWidth();
}

void SelectionControls::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshTuningMenuWidth();
}

bool SelectionControls::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        refreshTuningMenuWidth();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace reedwise
