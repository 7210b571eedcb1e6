#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QString>

class QPainter;

namespace reedwise {

// One line of text shaped once, for labels drawn again and again: shaping costs more than
// drawing, and the glyphs drawn are the ones QPainter::drawText would draw.
struct ShapedText {
    QString text;
    QList<QGlyphRun> runs;
    qreal ascent = 0; // the baseline below the line's top

    // Draws it with the painter's pen, its baseline starting at baseline.
    void draw(QPainter& painter, QPointF baseline) const;
};

ShapedText shapeText(const QString& text, const QFont& font);

} // namespace reedwise
