#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>

#include <functional>

class QPainter;

namespace reedwise {

// The device pixels per unit when the painter only scales by a whole number and moves by whole
// pixels, so that pixels painted once can be copied exactly; 0 otherwise.
int wholePixelRatio(const QPainter& painter);

// A few antialiased pieces of one widget kept as pixels, one per colour: filling a rounded
// shape costs far more than copying it, and a widget shows the same few colours again and
// again. Where the painter does not allow an exact copy it paints directly.
class PaintedCopy {
public:
    static constexpr int kept = 3;

    // Paints what `paint` draws into area (in painter coordinates) in the given colour,
    // through the copy kept for that size and colour.
    void draw(QPainter& painter, const QRect& area, const QColor& color,
              const std::function<void(QPainter&)>& paint);

private:
    struct Copy {
        QImage image;
        QSize size;
        QColor color;
        int ratio = 0;
    };
    QList<Copy> m_copies; // the latest first
};

} // namespace reedwise
