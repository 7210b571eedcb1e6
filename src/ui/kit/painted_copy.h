#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>

#include <functional>

class QPainter;

namespace reedwise {

// The device pixels per unit when the painter only scales by a whole number and moves by whole
// pixels, so that pixels painted once can be copied exactly; 0 otherwise.
int wholePixelRatio(const QPainter& painter);

// Antialiased pieces kept as pixels: filling a rounded shape costs far more than copying it,
// and a panel shows the same few pieces in many places. One cache serves all the views of a
// panel; it keeps the latest few copies, each a function of its key and device pixel ratio
// alone, so a copy painted for one view is exactly what another view of that key would paint.
// Where the painter does not allow an exact copy it paints directly.
class PaintedCopy {
public:
    // What a copy shows. The shape is where the piece lies inside the copy's area, compared
    // bit for bit: pieces on different fractions of a pixel are different pixels.
    struct Key {
        QSize size;   // the copy's area, in painter units
        QRectF shape; // in the copy's coordinates
        QColor color;
        int kind = 0; // tells apart the pieces of one panel of one size and colour

        bool operator==(const Key& other) const;
    };

    explicit PaintedCopy(int kept);

    int kept() const { return m_kept; }
    // A panel whose views show more pieces at once keeps more.
    void setKept(int kept);
    // The copies held now.
    int count() const { return int(m_copies.size()); }
    // Lets every copy go, as when the views' sizes change and the old ones would only wait
    // to be pushed out.
    void clear() { m_copies.clear(); }

    // Paints what `paint` draws into area (in painter coordinates) through the copy kept for
    // the area's size, the colour and kind; paint draws it at the origin.
    void draw(QPainter& painter, const QRect& area, const QColor& color,
              const std::function<void(QPainter&)>& paint, int kind = 0);
    // Copies the piece of key with its area's top left corner at `at` (painter coordinates);
    // paint draws key's shape in the copy's coordinates. A missing copy is painted first.
    void draw(QPainter& painter, QPoint at, const Key& key,
              const std::function<void(QPainter&)>& paint);

private:
    struct Copy {
        QImage image;
        Key key;
        int ratio = 0;
    };
    int m_kept;
    QList<Copy> m_copies; // the latest first
};

} // namespace reedwise
