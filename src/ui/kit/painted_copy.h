#pragma once

#include <QColor>
#include <QHash>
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
// and a panel shows the same few pieces in many places. Of a run of alike rows (the straight
// sides of a tall shape) a copy keeps one, and copies it down the run. One cache serves all the
// views of a panel; it keeps the latest few copies, each a function of its key and device pixel
// ratio alone, so a copy painted for one view is exactly what another view of that key would paint.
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

    // Tall pieces copied often and whole (every key of a keyboard on each repaint of it) copy
    // fastest kept whole; others keep one row of a run of alike rows.
    enum class Rows { keepAll, keepOneOfAlike };

    explicit PaintedCopy(int kept, Rows rows = Rows::keepOneOfAlike);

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
    // A copy whose middle rows are all alike keeps one of them: rows [runTop, runTop +
    // runRows) of the piece (in painter units) all show the image's row runTop.
    struct Copy {
        QImage image;
        quint64 used = 0; // when last drawn, for letting the oldest go
        int runTop = 0;
        int runRows = 0;
    };
    static void keepOneOfAlikeRows(Copy& copy, int ratio);
    void letOldestGo();
    static void drawCopy(QPainter& painter, QPoint at, const Copy& copy, int ratio);
    // A key at a device pixel ratio.
    struct Slot {
        Key key;
        int ratio = 0;
        bool operator==(const Slot& other) const {
            return ratio == other.ratio && key == other.key;
        }
        friend size_t qHash(const Slot& slot, size_t seed = 0) {
            return qHashMulti(seed, slot.key.size.width(), slot.key.size.height(),
                              slot.key.shape.x(), slot.key.shape.y(), slot.key.shape.width(),
                              slot.key.shape.height(), slot.key.color.rgba(), slot.key.kind,
                              slot.ratio);
        }
    };
    int m_kept;
    Rows m_rows;
    quint64 m_clock = 0;
    // Found at once among many: a view of a panel draws through it for every piece it shows.
    QHash<Slot, Copy> m_copies;
};

} // namespace reedwise
