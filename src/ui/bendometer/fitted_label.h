#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLabel>

#include <memory>
#include <optional>

class QTextLayout;

namespace reedwise {

// One line of text in a given font and colour, shrunk uniformly until it fits the label's
// rectangle. Its accessible name is the text shown.
class FittedLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittedLabel(const QString& key, QWidget* parent = nullptr);
    ~FittedLabel() override;

    void setTextFont(const QFont& font);
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_color; }
    void setTextAlignment(Qt::Alignment alignment);
    // The text's width in its unshrunk font.
    double naturalWidth() const;
    // The factor applied to the font so that the text fits; 1 when it fits as it is.
    double fitScale() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void forgetLayout();

    QFont m_font;
    double m_textHeight = QFontMetricsF(m_font).height();
    mutable std::optional<QString> m_measuredText;
    mutable double m_naturalWidth = 0;
    // The measured text laid out in the painting font, when drawText would draw it as it is:
    // measuring and every paint of one text share a single shaping.
    mutable std::unique_ptr<QTextLayout> m_layout;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace reedwise
