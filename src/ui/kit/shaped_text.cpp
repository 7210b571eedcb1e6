/*
 * Lays text out once on a single unwrapped line, keeps the resulting glyph runs and ascent, and
 * later replays those runs without touching the layout again.
 */
#include "ui/kit/shaped_text.h"

#include <QPainter>
#include <QTextLayout>

namespace reedwise {

ShapedText shapeText(const QString& text, const QFont& font) {
    ShapedText shaped;
    shaped.text = text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
        shaped.ascent = line.ascent();
    }
    layout.endLayout();
    shaped.runs = layout.glyphRuns();
    return shaped;
}

void ShapedText::draw(QPainter& painter, QPointF baseline) const {
    // Glyph positions count from the line's top, not its baseline: a baseline at y 20 with an
    // ascent of 12 draws from y 8.
    const QPointF top(baseline.x(), baseline.y() - ascent);
    for (const QGlyphRun& run : runs) {
        painter.drawGlyphRun(top, run);
    }
}

} // namespace reedwise
