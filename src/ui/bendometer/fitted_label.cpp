#include "ui/bendometer/fitted_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace reedwise {

namespace {
// Enough for the notes of a practice run; a layout weighs a few kilobytes.
constexpr qsizetype keptTexts = 16;
} // namespace

FittedLabel::FittedLabel(const QString& key, QWidget* parent)
    : QLabel(parent) {
    setObjectName(key);
    setMinimumSize(0, 0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // A kept layout holds glyphs of the fonts it found; new fonts may replace them.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, [this] {
        forgetLayout();
        update();
    });
}

void FittedLabel::forgetLayout() {
    m_measuredText.reset();
    m_paintFont.reset();
    m_lines.clear();
    m_measuredLaidOut = false;
}

const QFont& FittedLabel::paintFont() const {
    // Kept, so that its font engines are found once and not for every text.
    if (!m_paintFont) {
        m_paintFont = QFont(m_font.resolve(QFont(font(), this)), this);
    }
    return *m_paintFont;
}

void FittedLabel::setTextFont(const QFont& font) {
    m_font = font;
    m_textHeight = QFontMetricsF(m_font).height();
    forgetLayout();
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
        const auto kept =
            std::find_if(m_lines.begin(), m_lines.end(), [this](const LaidOutLine& line) {
                return line.text() == *m_measuredText;
            });
        m_measuredLaidOut = kept != m_lines.end();
        if (m_measuredLaidOut) {
            std::rotate(m_lines.begin(), kept, kept + 1);
        } else if (std::optional<LaidOutLine> line = LaidOutLine::of(text(), paintFont())) {
            m_lines.prepend(std::move(*line));
            if (m_lines.size() > keptTexts) {
                m_lines.removeLast();
            }
            m_measuredLaidOut = true;
        }
        m_naturalWidth = m_measuredLaidOut ? m_lines.front().advance()
                                           : QFontMetricsF(m_font).horizontalAdvance(text());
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

void FittedLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        forgetLayout();
    }
    QLabel::changeEvent(event);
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
    if (m_measuredLaidOut && m_lines.front().suits(painter) && !(m_alignment & Qt::AlignJustify)) {
        m_lines.front().draw(painter, box, m_alignment);
        return;
    }
    painter.drawText(box, int(m_alignment) | Qt::TextSingleLine, text());
}

} // namespace reedwise
