#pragma once

#include "ui/kit/focus_ring_button.h"

#include <QColor>
#include <QFont>

namespace reedwise {

// A text button that is announced as a link: the text in its own font and colour, underlined
// or not, centred or at the start; it may shrink (never grow) to the width it is given.
// Pointer, Space, Enter and the accessible press all click it.
class LinkButton : public FocusRingButton {
    Q_OBJECT
public:
    LinkButton(const QString& key, const QString& text, QFont font, QColor color,
               QWidget* parent = nullptr);

    void setUnderlined(bool underlined);
    // Shrinks the text to fit a narrower width instead of cutting it.
    void setShrinkToFit(bool shrink);
    void setAlignment(Qt::Alignment alignment);
    void setLinkFont(const QFont& font);
    QFont linkFont() const { return m_font; }
    // The scale the text is drawn at for the current width: at most 1.
    qreal textScale() const;
    // The baseline's distance from the top at full size.
    qreal ascent() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QColor m_color;
    bool m_underlined = false;
    bool m_shrink = false;
    Qt::Alignment m_alignment = Qt::AlignCenter;
};

} // namespace reedwise
