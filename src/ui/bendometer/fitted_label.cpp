#include "ui/bendometer/fitted_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace reedwise {

namespace {

// A painter on a widget leaves the direction to the text; drawText lays the text out so.
constexpr Qt::LayoutDirection painterDirection = Qt::LayoutDirectionAuto;

// drawText lays these out only after rewriting them (tabs, line breaks, length variants);
// spaces at the ends and right-to-left text change what its widths count and where it puts
// the line: those texts keep going through it.
bool drawnAsItIs(const QString& text) {
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace() || text.isRightToLeft()) {
        return false;
    }
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0x9c) ||
               c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

// The single line drawText(rect, flags | Qt::TextSingleLine) lays out for the text.
std::unique_ptr<QTextLayout> singleLine(const QString& text, const QFont& font) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(painterDirection);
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
        return nullptr;
    }
    return layout;
}

// Places and draws the line as drawText(box, alignment | Qt::TextSingleLine) does, offsets
// rounded to the device's pixels under a scaling painter included.
void drawLine(QPainter& painter, const QTextLayout& layout, const QRectF& box,
              Qt::Alignment alignment) {
    const QTextLine line = layout.lineAt(0);
    const qreal height = line.height();
    const qreal width = line.naturalTextWidth();
    const QTransform& transform = painter.transform();
    const bool scaling = transform.type() <= QTransform::TxScale;
    qreal top = 0;
    if (alignment & Qt::AlignBottom) {
        top = box.height() - height;
    } else if (alignment & Qt::AlignVCenter) {
        top = (box.height() - height) / 2;
        if (scaling && transform.m22() != 0) {
            top = -qRound(-top * transform.m22()) / transform.m22();
        }
    }
    qreal boundsLeft = 0;
    if (alignment & Qt::AlignRight) {
        boundsLeft = box.width() - width;
    } else if (alignment & Qt::AlignHCenter) {
        boundsLeft = (box.width() - width) / 2;
        if (scaling && transform.m11() != 0) {
            boundsLeft = qRound(boundsLeft * transform.m11()) / transform.m11();
        }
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

FittedLabel::~FittedLabel() = default;

void FittedLabel::forgetLayout() {
    m_measuredText.reset();
    m_layout.reset();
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
        m_layout.reset();
        if (drawnAsItIs(text())) {
            // The font a painter on this label draws in.
            m_layout = singleLine(text(), QFont(m_font.resolve(QFont(font(), this)), this));
        }
        m_naturalWidth = m_layout ? m_layout->lineAt(0).horizontalAdvance()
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
    if (m_layout && painter.layoutDirection() == painterDirection &&
        !(m_alignment & Qt::AlignJustify) && painter.font() == m_layout->font()) {
        drawLine(painter, *m_layout, box, m_alignment);
        return;
    }
    painter.drawText(box, int(m_alignment) | Qt::TextSingleLine, text());
}

} // namespace reedwise
