/*
 * Lays out two play buttons with the card strip between them and passes taps on to the actions
 * given by the owner. A new input enters through setInput(), which either relights the cards in
 * place or goes through showInput() for names, button states and a full layout. layoutRow() also
 * runs on each resize, because the metrics depend on the width.
 */
#include "ui/scale/scale_panel.h"

#include "l10n/app_strings.h"
#include "presentation/diagram_input.h"
#include "ui/kit/note_label.h"
#include "ui/scale/scale_card_strip.h"
#include "ui/scale/scale_play_button.h"

#include <cmath>

namespace reedwise {

ScalePanel::ScalePanel(ScalePanelInput input, ScalePanelActions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_descending(new ScalePlayButton(ScalePlaybackDirection::descending, this))
    , m_cards(new ScaleCardStrip(
          [this](Pitch pitch) {
              if (m_actions.play) {
                  m_actions.play(pitch);
              }
          },
          this))
    , m_ascending(new ScalePlayButton(ScalePlaybackDirection::ascending, this)) {
    setObjectName(QStringLiteral("scale-panel"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (ScalePlayButton* button : {m_descending, m_ascending}) {
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            // Copied so that the callable lives through its own call, whatever that does to the
            // panel.
            const auto toggle = m_actions.toggle;
            if (toggle) {
                toggle(button->direction());
            }
        });
    }
    // Tab follows the row from left to right.
    setTabOrder(m_descending, m_cards);
    setTabOrder(m_cards, m_ascending);
    m_input = std::move(input);
    // Called directly because setInput() would return early for an input equal to the default one,
    // leaving names and cards unset.
    showInput();
}

ScalePlayButton* ScalePanel::button(ScalePlaybackDirection direction) const {
    return direction == ScalePlaybackDirection::descending ? m_descending : m_ascending;
}

void ScalePanel::setInput(ScalePanelInput input) {
    if (input == m_input) {
        return;
    }
    // The old input with the new highlight: if that equals the new input, nothing but the
    // highlight changed.
    ScalePanelInput relit = m_input;
    relit.highlightMidi = input.highlightMidi;
    const bool relightOnly = relit == input;
    m_input = std::move(input);
    if (relightOnly) {
        // Only the lit card changes: its fill, in the cards' present places and sizes.
        m_cards->setCards(scaleCards(m_input), m_cards->labelSize(), m_cards->cardSize(),
                          m_metrics.spacing);
        return;
    }
    showInput();
}

void ScalePanel::showInput() {
    // Named, so that a screen reader entering the strip says more than "panel".
    const QString stripName = uiText(m_input.locale, QT_TRANSLATE_NOOP("Reedwise", "Scale notes"));
    if (m_cards->accessibleName() != stripName) {
        m_cards->setAccessibleName(stripName);
    }
    for (ScalePlayButton* button : {m_descending, m_ascending}) {
        // The buttons have different directions, so at most one of them shows as running.
        const bool running = m_input.scaleDirection == button->direction();
        button->setRunning(running,
                           scalePlayButtonLabel(m_input.locale, button->direction(), running));
    }
    updateGeometry();
    // updateGeometry() only asks the parent layout for a new size, so the row is laid out now at
    // the present one; a later resize lays it out again.
    layoutRow();
}

void ScalePanel::layoutRow() {
    const int n = int(m_input.scaleNotes.size());
    m_metrics = scalePanelMetrics(n, width(), m_input.textScale);
    const QList<ScaleCard> cards = scaleCards(m_input);
    QStringList labels;
    for (const ScaleCard& card : cards) {
        labels.append(card.label);
    }
    const QSizeF labelSize = noteLabelSize(labels);
    // When the row is wider than the panel it starts at the left edge rather than outside it.
    const double left = std::max(0.0, (width() - m_metrics.rowWidth) / 2);
    const double top = (height() - m_metrics.height) / 2;
    const auto box = [](double x, double y, double w, double h) {
        return QRectF(x, y, w, h).toAlignedRect();
    };
    const double h = m_metrics.height;
    const double s = m_metrics.spacing;
    const double bw = m_metrics.buttonWidth;
    m_descending->setGeometry(box(left + s, top, bw, h));
    // With a left of 0, gaps of 4 and a button 36 wide, the cards begin at 4 + 36 + 4 = 44.
    const double cardsLeft = left + s + bw + s;
    const double cardsWidth = n * m_metrics.cardWidth + std::max(0, n - 1) * s;
    // The strip starts on a whole pixel; the cards inside keep their fractional positions.
    const int stripLeft = int(std::floor(cardsLeft));
    m_cards->setGeometry(stripLeft, int(std::floor(top)),
                         int(std::ceil(cardsWidth + cardsLeft - stripLeft)), int(std::ceil(h)));
    // Follows setGeometry() because the strip centres its cards in its own height, which must be
    // the new one.
    m_cards->setCards(cards, labelSize, QSizeF(m_metrics.cardWidth, h), s);
    m_ascending->setGeometry(box(cardsLeft + cardsWidth + s, top, bw, h));
}

QSize ScalePanel::sizeHint() const {
    const int n = int(m_input.scaleNotes.size());
    const double scale = effectiveTextScale(m_input.textScale);
    // Cards and height grow with the text scale, buttons and gaps do not. Eight notes at scale 1
    // give 72 + 288 + 36 = 396 by 36.
    return {int(std::ceil(2 * 36 + n * 36 * scale + (n + 1) * 4)), int(std::ceil(36 * scale))};
}

QSize ScalePanel::minimumSizeHint() const {
    // A width of 0 lets the panel be narrower than its hint; the row is then measured for the
    // width it gets.
    return {0, sizeHint().height()};
}

void ScalePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRow();
}

} // namespace reedwise
