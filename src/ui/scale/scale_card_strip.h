#pragma once

#include "presentation/scale_panel_input.h"
#include "ui/kit/focus_ring.h"

#include <QAccessible>
#include <QList>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace reedwise {

// The cards of the scale panel, painted by one widget. Each card is announced as its own
// button (with the note, its degree and role) that plays the note when pressed. A card
// plays when a tap is released on it, or with Space or Enter while it has the keyboard focus.
// The strip is one Tab stop; the arrow keys, Home and End move the focus from card to card.
class ScaleCardStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int fillAnimationMs = 200;
    static constexpr qreal cornerRadius = 3.0;
    static constexpr qreal innerSpace = 3.0;

    explicit ScaleCardStrip(std::function<void(Pitch)> play, QWidget* parent = nullptr);
    ~ScaleCardStrip() override;

    // The cards and their common sizes; fills that changed animate unless animate is false.
    void setCards(QList<ScaleCard> cards, QSizeF labelSize, QSizeF cardSize, qreal spacing,
                  bool animate = true);
    const QList<ScaleCard>& cards() const { return m_cards; }
    QSizeF cardSize() const { return m_cardSize; }
    QSizeF labelSize() const { return m_labelSize; }
    QRectF cardRect(int index) const;
    int cardAt(QPointF position) const;
    // The fill being shown now, part way through an animation.
    QColor shownFill(int index) const;
    int focusedCard() const { return m_focused; }

    // Plays the card's note (the accessible press and the keyboard end here too).
    void activateCard(int index);

    // The accessible node of a card, created on first use and kept while the card exists.
    QAccessibleInterface* cardAccessible(int index);
    int indexOfCardAccessible(const QAccessibleInterface* node) const;

    QSize sizeHint() const override;

    // One card as the screen shows it: the fill, the press shade, the fitted label. The
    // printed chart's scale strip draws the same cards.
    static void paintCard(QPainter& painter, const QRectF& box, const QColor& fill,
                          const QString& label, QSizeF labelSize, bool pressed = false);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setFocusedCard(int index);
    void announceFocusedCard();
    void dropAccessibleFrom(int count);

    std::function<void(Pitch)> m_play;
    QList<ScaleCard> m_cards;
    QList<QColor> m_shownFills;
    std::vector<std::unique_ptr<QVariantAnimation>> m_animations;
    QSizeF m_labelSize;
    QSizeF m_cardSize;
    qreal m_spacing = 0;
    int m_pressed = -1;
    int m_focused = 0;
    QList<QAccessible::Id> m_cardAccessibleIds;
    FocusRingState m_focusRing;
};

} // namespace reedwise
