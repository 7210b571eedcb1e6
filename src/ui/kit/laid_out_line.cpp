#include "ui/kit/laid_out_line.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace reedwise {

std::optional<LaidOutLine> LaidOutLine::of(const QString& text, const QFont& font) {
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace() || text.isRightToLeft()) {
        return std::nullopt;
    }
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) {
            return c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0x9c) ||
                   c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        })) {
        return std::nullopt;
    }
    // The layout drawText makes: left-aligned, no wrapping width, its line at the origin.
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    if (layout->lineCount() != 1) {
        return std::nullopt;
    }
    LaidOutLine laidOut;
    laidOut.m_text = text;
    laidOut.m_layout = std::move(layout);
    return laidOut;
}

qreal LaidOutLine::advance() const {
    return m_layout->lineAt(0).horizontalAdvance();
}

bool LaidOutLine::suits(const QPainter& painter) const {
    // A painter that leaves the direction to the text lays this text out left to right too.
    return painter.layoutDirection() != Qt::RightToLeft && painter.font() == m_layout->font();
}

void LaidOutLine::draw(QPainter& painter, QPointF baselineStart) const {
    const QTextLine line = m_layout->lineAt(0);
    // The ascent is a whole number of the layout's fixed-point steps: the baseline lands
    // exactly where drawText puts it.
    line.draw(&painter, QPointF(baselineStart.x(), baselineStart.y() - line.ascent()));
}

void LaidOutLine::draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment) const {
    const QTextLine line = m_layout->lineAt(0);
    // drawText stacks lines by their ascent and descent, leading left out.
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    qreal top = 0;
    if (alignment & Qt::AlignBottom) {
        top = box.height() - height;
    } else if (alignment & Qt::AlignVCenter) {
        top = (box.height() - height) / 2;
    }
    qreal boundsLeft = 0;
    if (alignment & Qt::AlignRight) {
        boundsLeft = box.width() - width;
    } else if (alignment & Qt::AlignHCenter) {
        boundsLeft = (box.width() - width) / 2;
    }
    const bool clip = !box.contains(QRectF(box.x() + boundsLeft, box.y() + top, width, height));
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    const qreal advance = line.horizontalAdvance();
    qreal left = 0;
    if (alignment & Qt::AlignRight) {
        left = box.width() - advance;
    } else if (alignment & Qt::AlignHCenter) {
        left = (box.width() - advance) / 2;
    }
    line.draw(&painter, QPointF(box.x() + left, box.y() + top));
    if (clip) {
        painter.restore();
    }
}

} // namespace reedwise
