#include "ui/diagram/slider_indicator.h"

#include "ui/kit/slider_icon.h"

#include <QPainter>

namespace reedwise {

SliderIndicator::SliderIndicator(const HarpRow& row, const QString& accessibleLabel,
                                 QWidget* parent)
    : QWidget(parent)
    , m_pressed(isPressedRow(row)) {
    setObjectName(QStringLiteral("slider-indicator-") + row.id());
    setAccessibleName(accessibleLabel);
}

bool SliderIndicator::isPressedRow(const HarpRow& row) {
    return row.technique == Technique::sliderBlow || row.technique == Technique::sliderDraw;
}

void SliderIndicator::setColumnWidth(qreal width) {
    if (width != m_columnWidth) {
        m_columnWidth = width;
        update();
    }
}

void SliderIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintMarker(painter, QRectF(rect()), m_columnWidth, m_pressed);
}

void SliderIndicator::paintMarker(QPainter& painter, const QRectF& box, qreal columnWidth,
                                  bool pressed) {
    const QSizeF size = SliderIcon::iconSize(pressed);
    // Right-aligned in the column, then nudged to the right towards the first cell.
    SliderIcon::paint(painter,
                      QPointF(box.left() + columnWidth - size.width() + iconShift,
                              box.top() + (box.height() - size.height()) / 2),
                      pressed);
}

} // namespace reedwise
