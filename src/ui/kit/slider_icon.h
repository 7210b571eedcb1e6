#pragma once

#include <QWidget>

namespace reedwise {

// The slider symbol: a vertical bar 4 x 14, then a horizontal bar 8 high that is 6 wide when
// the slider button is pressed in and 14 wide when it is out, centred on each other.
class SliderIcon : public QWidget {
    Q_OBJECT
public:
    explicit SliderIcon(bool pressed, QWidget* parent = nullptr);

    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed);

    static QSizeF iconSize(bool pressed);
    // Paints the symbol with its top-left corner at origin.
    static void paint(QPainter& painter, QPointF origin, bool pressed);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed;
};

} // namespace reedwise
