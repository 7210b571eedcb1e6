/*
 * Draws a play triangle or a stop square for one direction of the scale. The owner sets the
 * running state and the spoken label together through setRunning(); a click does not change either
 * here.
 */
#include "ui/scale/scale_play_button.h"

#include "presentation/palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace reedwise {

ScalePlayButton::ScalePlayButton(ScalePlaybackDirection direction, QWidget* parent)
    : FocusRingButton(parent)
    , m_direction(direction) {
    setObjectName(direction == ScalePlaybackDirection::descending
                      ? QStringLiteral("play-scale-reverse")
                      : QStringLiteral("play-scale"));
}

// Name and state are compared separately: a new language changes the label without a repaint.
void ScalePlayButton::setRunning(bool running, const QString& accessibleLabel) {
    if (accessibleName() != accessibleLabel) {
        setAccessibleName(accessibleLabel);
    }
    if (running != m_running) {
        m_running = running;
        update();
    }
}

void ScalePlayButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // Painted first, so the icon stays on top of the shade.
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(palette::pressOverlay));
        painter.drawRoundedRect(box, 3, 3);
    }
    // At most 24, less on a narrower button: a width of 18 scales the whole icon by 0.75.
    const qreal icon = std::min<qreal>(width(), 24);
    const QRectF area(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(palette::scalePlayButtonInk));
    if (m_running) {
        // The stop square of the usual media symbol: 12 of a 24 box.
        painter.drawRect(
            QRectF(area.center().x() - icon / 4, area.center().y() - icon / 4, icon / 2, icon / 2));
    } else {
        // The play triangle, 8..19 across and 5..19 down in a 24 box; mirrored to point left.
        const qreal u = icon / 24.0;
        QPainterPath triangle;
        const bool left = m_direction == ScalePlaybackDirection::descending;
        // Measures from the right edge for the descending button, which mirrors the shape. At full
        // size its tip, at 19, lies 5 from the left edge, where the ascending one lies 5 from the
        // right.
        const auto x = [&](qreal v) { return left ? area.right() - v * u : area.left() + v * u; };
        triangle.moveTo(x(8), area.top() + 5 * u);
        triangle.lineTo(x(19), area.top() + 12 * u);
        triangle.lineTo(x(8), area.top() + 19 * u);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    }
    if (showsFocusRing()) {
        paintFocusRing(painter, box, 3);
    }
}

} // namespace reedwise
