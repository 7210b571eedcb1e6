#include "ui/settings_sheet/support_message.h"

#include "presentation/palette.h"
#include "ui/kit/link_button.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace reedwise {

SupportMessage::SupportMessage(QWidget* parent)
    : QWidget(parent)
    , m_link(new LinkButton(QStringLiteral("support-link"), QString(), QFont(),
                            QColor::fromRgba(palette::ink), this)) {
    setObjectName(QStringLiteral("support-message"));
    m_link->setUnderlined(true);
    m_link->setAlignment(Qt::AlignLeft);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SupportMessage::setTexts(const QString& before, const QString& link, const QString& after,
                              const QFont& font) {
    if (before == m_before && link == m_linkText && after == m_after && font == m_font) {
        return;
    }
    m_before = before;
    m_linkText = link;
    m_after = after;
    m_font = font;
    m_link->setText(link);
    m_link->setLinkFont(font);
    setAccessibleName(plainText());

    m_words.clear();
    bool space = false;
    const auto addPiece = [&](const QString& piece, bool isLink) {
        if (isLink) {
            m_words.append(Word{piece, true, space, {}, 0});
            space = false;
            return;
        }
        QString current;
        for (const QChar c : piece) {
            if (c.isSpace()) {
                if (!current.isEmpty()) {
                    m_words.append(Word{current, false, space, {}, 0});
                    current.clear();
                }
                space = true;
            } else {
                current += c;
            }
        }
        if (!current.isEmpty()) {
            m_words.append(Word{current, false, space, {}, 0});
            space = false;
        }
    };
    addPiece(before, false);
    addPiece(link, true);
    addPiece(after, false);
    updateGeometry();
    placeWords();
}

qreal SupportMessage::arrange(qreal width, QList<Word>& words) const {
    const QFontMetricsF metrics(m_font);
    const qreal space = metrics.horizontalAdvance(QLatin1Char(' '));
    const qreal lineHeight = metrics.height();
    qreal x = 0;
    qreal y = 0;
    bool lineStart = true;
    for (Word& word : words) {
        const qreal advance = metrics.horizontalAdvance(word.text);
        const qreal gap = word.spaceBefore && !lineStart ? space : 0;
        if (!lineStart && x + gap + advance > width) {
            x = 0;
            y += lineHeight;
            lineStart = true;
        }
        x += lineStart ? 0 : gap;
        word.rect = QRectF(x, y, advance, lineHeight);
        word.baseline = y + metrics.ascent();
        x += advance;
        lineStart = false;
    }
    return words.isEmpty() ? 0 : y + lineHeight;
}

int SupportMessage::heightForWidth(int width) const {
    QList<Word> words = m_words;
    return int(std::ceil(arrange(width, words)));
}

QSize SupportMessage::sizeHint() const {
    QList<Word> words = m_words;
    const qreal height = arrange(1e6, words);
    const qreal width = words.isEmpty() ? 0 : words.last().rect.right();
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize SupportMessage::minimumSizeHint() const {
    const QFontMetricsF metrics(m_font);
    qreal widest = 0;
    for (const Word& word : m_words) {
        widest = std::max(widest, metrics.horizontalAdvance(word.text));
    }
    return QSize(int(std::ceil(widest)), int(std::ceil(metrics.height())));
}

void SupportMessage::placeWords() {
    arrange(width(), m_words);
    for (const Word& word : m_words) {
        if (word.link) {
            m_link->setGeometry(word.rect.toAlignedRect());
        }
    }
    update();
}

void SupportMessage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeWords();
}

void SupportMessage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(QColor::fromRgba(palette::text));
    for (const Word& word : m_words) {
        if (!word.link) {
            painter.drawText(QPointF(word.rect.left(), word.baseline), word.text);
        }
    }
}

} // namespace reedwise
