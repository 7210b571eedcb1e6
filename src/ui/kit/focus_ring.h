#pragma once

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRectF>

namespace reedwise {

// Width of the keyboard-focus ring, drawn inside a control's bounds.
inline constexpr qreal focusRingWidth = 2.0;

// Enter or Return (keypad included), not repeated: they activate a control as Space does.
bool activatesLikeSpace(const QKeyEvent& event);

// Draws the keyboard-focus ring inside bounds, in the theme's dark colour.
void paintFocusRing(QPainter& painter, const QRectF& bounds, qreal radius = 0.0);

// Whether a control's focus came from the keyboard, so that a click leaves no ring behind.
// A control paints the ring while hasFocus() && visible(). One per focusable control (or per
// painted control that moves focus among its items itself).
class FocusRingState {
public:
    // Call from focusInEvent; answers whether the visibility changed.
    bool focusIn(const QFocusEvent& event);
    // Call from focusOutEvent.
    bool focusOut(const QFocusEvent& event);
    // Call from keyPressEvent: keyboard use while focused shows the ring.
    bool keyUsed();
    bool visible() const { return m_visible; }

private:
    bool set(bool visible);
    bool m_visible = false;
};

} // namespace reedwise
