#pragma once

#include <QColor>
#include <QPainterPath>
#include <QSizeF>

class QPainter;

namespace reedwise {

// The dashed ring that marks a bend cell: dashes of the cell's own fill colour with the ring
// colour showing between them, painted over the cell.
class DashedNoteBorder {
public:
    DashedNoteBorder(QColor dashColor, QColor ringColor);

    QColor dashColor() const { return m_dashColor; }
    QColor ringColor() const { return m_ringColor; }

    void paint(QPainter& canvas, QSizeF size) const;
    bool shouldRepaint(const DashedNoteBorder& previous) const;

    // The dash count for a size: round(L / 6) of the ring's middle line, 0 when nothing is
    // painted.
    static int dashCount(QSizeF size);
    // The dashes as one path of open strokes, in paint order.
    static QPainterPath dashPath(QSizeF size);

private:
    void paintShapes(QPainter& canvas, QSizeF size) const;

    QColor m_dashColor;
    QColor m_ringColor;
};

} // namespace reedwise
