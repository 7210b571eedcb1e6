#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QList>

#include "ui/kit/laid_out_line.h"

#include <optional>

namespace reedwise {

// One line of text in a given font and colour, shrunk uniformly until it fits the label's
// rectangle. Its accessible name is the text shown.
class FittedLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittedLabel(const QString& key, QWidget* parent = nullptr);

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
    // The font a painter on this label draws the text in.
    const QFont& paintFont() const;

    QFont m_font;
    double m_textHeight = QFontMetricsF(m_font).height();
    mutable std::optional<QString> m_measuredText;
    mutable double m_naturalWidth = 0;
    mutable std::optional<QFont> m_paintFont;
    // The last texts laid out in the paint font, the measured one first when it is among them:
    // measuring and every paint of a text share one shaping, and readings come back to the
    // same few notes, percentages and words.
    mutable QList<LaidOutLine> m_lines;
    mutable bool m_measuredLaidOut = false;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace reedwise
