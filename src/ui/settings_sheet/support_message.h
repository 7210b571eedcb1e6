#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace reedwise {

class LinkButton;

// One paragraph of three pieces: text, an inline link, text. The words wrap to the width; the
// link sits on the text's baseline as a button of its own.
class SupportMessage : public QWidget {
    Q_OBJECT
public:
    explicit SupportMessage(QWidget* parent = nullptr);

    void setTexts(const QString& before, const QString& link, const QString& after,
                  const QFont& font);
    LinkButton* link() const { return m_link; }
    QString plainText() const { return m_before + m_linkText + m_after; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Word {
        QString text;
        bool link = false;
        bool spaceBefore = false;
        QRectF rect;
        qreal baseline = 0;
    };
    // Places the words for a width; answers the height they take.
    qreal arrange(qreal width, QList<Word>& words) const;
    void placeWords();

    LinkButton* m_link;
    QString m_before;
    QString m_linkText;
    QString m_after;
    QFont m_font;
    QList<Word> m_words;
};

} // namespace reedwise
