#include "ui/kit/focus_ring.h"

#include "presentation/palette.h"

#include <QPen>

namespace reedwise {

bool activatesLikeSpace(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event.isAutoRepeat();
}

void paintFocusRing(QPainter& painter, const QRectF& bounds, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor::fromRgba(palette::ink), focusRingWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on the path: inset by half its width to stay inside the bounds.
    const qreal inset = focusRingWidth / 2.0;
    const QRectF ring = bounds.adjusted(inset, inset, -inset, -inset);
    if (radius > inset)
        painter.drawRoundedRect(ring, radius - inset, radius - inset);
    else
        painter.drawRect(ring);
    painter.restore();
}

bool FocusRingState::focusIn(const QFocusEvent& event) {
    switch (event.reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return set(true);
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // Focus coming back to the control keeps the look it had when it left.
        return false;
    default:
        return set(false);
    }
}

bool FocusRingState::focusOut(const QFocusEvent& event) {
    // Focus lost to a popup or another window comes back with the same look.
    if (event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason)
        return false;
    return set(false);
}

bool FocusRingState::keyUsed() {
    return set(true);
}

bool FocusRingState::set(bool visible) {
    if (m_visible == visible)
        return false;
    m_visible = visible;
    return true;
}

} // namespace reedwise
