#include "ui/kit/painted_copy.h"

#include <QPainter>

#include <algorithm>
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

bool PaintedCopy::Key::operator==(const Key& other) const {
    // QRectF's own comparison is fuzzy.
    return size == other.size && shape.x() == other.shape.x() && shape.y() == other.shape.y() &&
           shape.width() == other.shape.width() && shape.height() == other.shape.height() &&
           color == other.color && kind == other.kind;
}

PaintedCopy::PaintedCopy(int kept)
    : m_kept(std::max(1, kept)) {}

void PaintedCopy::setKept(int kept) {
    m_kept = std::max(1, kept);
    if (m_copies.size() > m_kept) {
        m_copies.resize(m_kept);
    }
}

void PaintedCopy::draw(QPainter& painter, const QRect& area, const QColor& color,
                       const std::function<void(QPainter&)>& paint, int kind) {
    draw(painter, area.topLeft(),
         Key{area.size(), QRectF(QPointF(0, 0), QSizeF(area.size())), color, kind}, paint);
}

void PaintedCopy::draw(QPainter& painter, QPoint at, const Key& key,
                       const std::function<void(QPainter&)>& paint) {
    const int ratio = wholePixelRatio(painter);
    if (ratio == 0 || key.size.isEmpty()) {
        painter.save();
        painter.translate(at);
        paint(painter);
        painter.restore();
        return;
    }
    const auto found = std::find_if(m_copies.begin(), m_copies.end(), [&](const Copy& copy) {
        return copy.ratio == ratio && copy.key == key;
    });
    if (found == m_copies.end()) {
        Copy copy;
        copy.key = key;
        copy.ratio = ratio;
        copy.image = QImage(key.size * ratio, QImage::Format_ARGB32_Premultiplied);
        copy.image.setDevicePixelRatio(ratio);
        copy.image.fill(Qt::transparent);
        QPainter copyPainter(&copy.image);
        paint(copyPainter);
        copyPainter.end();
        if (m_copies.size() >= m_kept) {
            m_copies.removeLast();
        }
        m_copies.prepend(std::move(copy));
    } else if (found != m_copies.begin()) {
        m_copies.move(found - m_copies.begin(), 0);
    }
    painter.drawImage(at, m_copies.first().image);
}

} // namespace reedwise
