#include "ui/kit/painted_copy.h"

#include <QPainter>

#include <cmath>

namespace reedwise {

int wholePixelRatio(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    const double ratio = t.m11();
    const auto whole = [](double v) { return v == std::floor(v); };
    if (t.type() > QTransform::TxScale || t.m22() != ratio || ratio < 1 || !whole(ratio) ||
        !whole(t.dx()) || !whole(t.dy())) {
        return 0;
    }
    return int(ratio);
}

void PaintedCopy::draw(QPainter& painter, const QRect& area, const QColor& color,
                       const std::function<void(QPainter&)>& paint) {
    const int ratio = wholePixelRatio(painter);
    if (ratio == 0 || area.isEmpty()) {
        painter.save();
        painter.translate(area.topLeft());
        paint(painter);
        painter.restore();
        return;
    }
    qsizetype found = -1;
    for (qsizetype i = 0; i < m_copies.size(); ++i) {
        const Copy& copy = m_copies[i];
        if (copy.size == area.size() && copy.color == color && copy.ratio == ratio) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        Copy copy;
        copy.size = area.size();
        copy.color = color;
        copy.ratio = ratio;
        copy.image = QImage(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        copy.image.setDevicePixelRatio(ratio);
        copy.image.fill(Qt::transparent);
        QPainter copyPainter(&copy.image);
        paint(copyPainter);
        copyPainter.end();
        if (m_copies.size() >= kept) {
            m_copies.removeLast();
        }
        m_copies.prepend(std::move(copy));
    } else if (found > 0) {
        m_copies.move(found, 0);
    }
    painter.drawImage(area.topLeft(), m_copies.first().image);
}

} // namespace reedwise
