#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QTextLayout;

namespace reedwise {

// One line of text laid out once in a painter's font and drawn again and again exactly as
// QPainter::drawText draws it afresh: laying a text out (shaping it) costs more than drawing.
class LaidOutLine {
public:
    // Nothing for texts drawText rewrites or places otherwise before laying them out (tabs,
    // line breaks, spaces at the ends, right-to-left text): those keep going through it.
    static std::optional<LaidOutLine> of(const QString& text, const QFont& font);

    const QString& text() const { return m_text; }
    // Its width, as the font's metrics give it.
    qreal advance() const;
    // Whether this painter draws the text as laid out: in the same font, left to right.
    bool suits(const QPainter& painter) const;
    // As painter.drawText(baselineStart, text()).
    void draw(QPainter& painter, QPointF baselineStart) const;
    // As painter.drawText(box, alignment | Qt::TextSingleLine, text()).
    void draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment) const;

private:
    QString m_text;
    std::shared_ptr<const QTextLayout> m_layout; // one line; shared by copies, never changed
};

} // namespace reedwise
