/*
 * Paints a two-bar symbol whose horizontal bar changes length with the pressed state. The size and
 * the painting both come from the same constants, and the painting is static, so it can be used on
 * a painter without creating a widget.
 */
#include "ui/kit/slider_icon.h"

#include "presentation/palette.h"

#include <QPainter>

#include <cmath>

namespace reedwise {

namespace {
constexpr qreal stemWidth = 4;
constexpr qreal stemHeight = 14;
constexpr qreal barHeight = 8;
constexpr qreal pressedBarWidth = 6;
constexpr qreal releasedBarWidth = 14;
} // namespace

SliderIcon::SliderIcon(bool pressed, QWidget* parent)
    : QWidget(parent)
    , m_pressed(pressed) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SliderIcon::setPressed(bool pressed) {
    if (m_pressed != pressed) {
        m_pressed = pressed;
        // The two states differ in width, so the layout has to ask for the size hint again; a
        // repaint alone would keep the old width.
        updateGeometry();
        update();
    }
}

QSizeF SliderIcon::iconSize(bool pressed) {
    // Pressed gives 4 + 6 = 10 by 14, released 4 + 14 = 18 by 14.
    return {stemWidth + (pressed ? pressedBarWidth : releasedBarWidth), stemHeight};
}

void SliderIcon::paint(QPainter& painter, QPointF origin, bool pressed) {
    const QColor navy = QColor::fromRgba(palette::ink);
    const qreal barWidth = pressed ? pressedBarWidth : releasedBarWidth;
    painter.fillRect(QRectF(origin, QSizeF(stemWidth, stemHeight)), navy);
    // The bar starts where the stem ends and sits (14 - 8) / 2 = 3 below its top.
    painter.fillRect(QRectF(origin.x() + stemWidth, origin.y() + (stemHeight - barHeight) / 2,
                            barWidth, barHeight),
                     navy);
}

QSize SliderIcon::sizeHint() const {
    const QSizeF size = iconSize(m_pressed);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void SliderIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QSizeF size = iconSize(m_pressed);
    paint(painter, QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
          m_pressed);
}

} // namespace reedwise
