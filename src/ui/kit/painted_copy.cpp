/*
 * Paints a piece into an image once and from then on copies its pixels, as long as the painter
 * maps units to whole device pixels. draw() looks the copy up by key and ratio, paints it if it is
 * missing, shortens a run of equal rows if asked, and makes room by dropping the copy drawn
 * longest ago. drawCopy() puts the shortened rows back. Other painters get the piece painted
 * directly, leaving the cache alone.
 */
#include "ui/kit/painted_copy.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace reedwise {

// A scale of 2 moved by 3 pixels gives 2; a scale of 1.5, or a move of half a pixel, gives 0.
// Rotated, sheared, mirrored or unevenly scaled painters give 0 as well.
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

PaintedCopy::PaintedCopy(int kept, Rows rows)
    : m_kept(std::max(1, kept))
    , m_rows(rows) {}

void PaintedCopy::setKept(int kept) {
    m_kept = std::max(1, kept);
    while (m_copies.size() > m_kept) {
        letOldestGo();
    }
}

void PaintedCopy::letOldestGo() {
    auto oldest = m_copies.begin();
    for (auto it = m_copies.begin(); it != m_copies.end(); ++it) {
        if (it->used < oldest->used) {
            oldest = it;
        }
    }
    if (oldest != m_copies.end()) {
        m_copies.erase(oldest);
    }
}

// The position stays out of the key, so equal areas in different places share one copy. Nor is
// paint part of it: different pieces of one size and colour need different kinds.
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
    const Slot slot{key, ratio};
    auto found = m_copies.find(slot);
    if (found == m_copies.end()) {
        Copy copy;
        // At ratio 2 a 20 by 60 piece gets 40 by 120 pixels, and the image's own ratio, set before
        // the painter opens, lets paint go on drawing in units.
        copy.image = QImage(key.size * ratio, QImage::Format_ARGB32_Premultiplied);
        copy.image.setDevicePixelRatio(ratio);
        copy.image.fill(Qt::transparent);
        QPainter copyPainter(&copy.image);
        // This painter is new and carries none of the caller's pen, brush or render hints, so
        // paint must set whatever it needs.
        paint(copyPainter);
        copyPainter.end();
        if (m_rows == Rows::keepOneOfAlike) {
            keepOneOfAlikeRows(copy, ratio);
        }
        if (copy.runRows == 0) {
            // An image once painted on holds its paint engine (about 2 kB) as long as it lives:
            // the copy keeps its pixels without it.
            copy.image = copy.image.copy();
        }
        // Room is made before the insertion; the new copy, with used still 0, would otherwise be
        // the one to go.
        if (m_copies.size() >= m_kept) {
            letOldestGo();
        }
        found = m_copies.insert(slot, std::move(copy));
    }
    found->used = ++m_clock;
    drawCopy(painter, at, *found, ratio);
}

void PaintedCopy::keepOneOfAlikeRows(Copy& copy, int ratio) {
    // Shorter runs save too little to pay for the two more pieces to copy.
    constexpr int shortestRun = 4;
    const QImage& image = copy.image;
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    // The longest run of rows alike, whole rows of the painter's units.
    int bestTop = 0;
    int bestRows = 0;
    for (int top = 0; top + ratio <= image.height();) {
        int end = top + 1;
        while (end < image.height() &&
               std::memcmp(image.constScanLine(end), image.constScanLine(top), rowBytes) == 0) {
            ++end;
        }
        // The run is rounded inwards to whole units. At ratio 2, equal pixel rows 5 to 20 give
        // first = 3 and rows = 10 - 3 = 7, that is pixel rows 6 to 19.
        const int first = (top + ratio - 1) / ratio;
        const int rows = end / ratio - first;
        if (rows > bestRows) {
            bestTop = first;
            bestRows = rows;
        }
        top = end;
    }
    if (bestRows < shortestRun) {
        return;
    }
    // The rows above the run, one row of it, and the rows below.
    const int height = image.height() - (bestRows - 1) * ratio;
    QImage kept(image.width(), height, image.format());
    kept.setDevicePixelRatio(ratio);
    // For that run in an image 26 rows high, 14 rows are kept: 0 to 7 come from the same place,
    // and row 8 comes from 8 + 12 = 20, the first below the run.
    const int keptTop = (bestTop + 1) * ratio;
    for (int y = 0; y < height; ++y) {
        const int from = y < keptTop ? y : y + (bestRows - 1) * ratio;
        std::memcpy(kept.scanLine(y), image.constScanLine(from), rowBytes);
    }
    copy.image = std::move(kept);
    copy.runTop = bestTop;
    copy.runRows = bestRows;
}

void PaintedCopy::drawCopy(QPainter& painter, QPoint at, const Copy& copy, int ratio) {
    if (copy.runRows == 0) {
        painter.drawImage(at, copy.image);
        return;
    }
    // Sources are in image pixels, targets in units. In the same example rows 0 to 5 fill units 0
    // to 2, rows 6 and 7 are stretched over units 3 to 9, and the last 6 rows fill units 10 to 12.
    const int width = copy.image.width();
    const int top = copy.runTop * ratio;
    if (top > 0) {
        painter.drawImage(at, copy.image, QRect(0, 0, width, top));
    }
    // One row stretched down the run: every row of it is that row's very pixels.
    painter.drawImage(QRect(at.x(), at.y() + copy.runTop, width / ratio, copy.runRows), copy.image,
                      QRect(0, top, width, ratio));
    const int below = copy.image.height() - top - ratio;
    if (below > 0) {
        painter.drawImage(QPoint(at.x(), at.y() + copy.runTop + copy.runRows), copy.image,
                          QRect(0, top + ratio, width, below));
    }
}

} // namespace reedwise
