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
    const QSizeF size = SliderIcon::iconSize(m_pressed);
    // Right-aligned in the column, then nudged to the right towards the first cell.
    SliderIcon::paint(
        painter, QPointF(m_columnWidth - size.width() + iconShift, (height() - size.height()) / 2),
        m_pressed);
}

} // namespace reedwise
