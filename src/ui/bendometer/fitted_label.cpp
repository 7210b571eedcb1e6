#include "ui/bendometer/fitted_label.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace reedwise {

FittedLabel::FittedLabel(const QString& key, QWidget* parent)
    : QLabel(parent) {
    setObjectName(key);
    setMinimumSize(0, 0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void FittedLabel::setTextFont(const QFont& font) {
    m_font = font;
    m_textHeight = QFontMetricsF(m_font).height();
    m_measuredText.reset();
    update();
}

void FittedLabel::setTextColor(const QColor& color) {
    if (m_color != color) {
        m_color = color;
        update();
    }
}

void FittedLabel::setTextAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

double FittedLabel::naturalWidth() const {
    // Measured once per text: the panel asks on every reading, and so does each paint.
    if (m_measuredText != text()) {
        m_measuredText = text();
        m_naturalWidth = QFontMetricsF(m_font).horizontalAdvance(text());
    }
    return m_naturalWidth;
}

double FittedLabel::fitScale() const {
    const double textWidth = naturalWidth();
    const double textHeight = m_textHeight;
    double scale = 1.0;
    if (textWidth > width() && textWidth > 0) {
        scale = std::min(scale, width() / textWidth);
    }
    if (textHeight > height() && textHeight > 0) {
        scale = std::min(scale, height() / textHeight);
    }
    return std::max(scale, 0.0);
}

void FittedLabel::paintEvent(QPaintEvent*) {
    if (text().isEmpty() || width() <= 0 || height() <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const double scale = fitScale();
    if (scale <= 0) {
        return;
    }
    painter.setPen(m_color);
    painter.setFont(m_font);
    // Drawn in the unshrunk font on a scaled painter, so the fitted text keeps its shape.
    painter.scale(scale, scale);
    const QRectF box(0, 0, width() / scale, height() / scale);
    painter.drawText(box, int(m_alignment) | Qt::TextSingleLine, text());
}

} // namespace reedwise
