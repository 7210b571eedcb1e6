#pragma once

#include <QWidget>

class QPainter;

namespace reedwise {

// The dark bar with the hole numbers between the blow and the draw lines.
class HoleNumberBar : public QWidget {
    Q_OBJECT
public:
    explicit HoleNumberBar(QWidget* parent = nullptr);

    // holes boxes of cellWidth, the numbers at 12 x textScale.
    void setColumns(int holes, double cellWidth, double textScale);
    int holes() const { return m_holes; }

    // Paints the bar into box; the screen and the printed chart share it.
    static void paintBar(QPainter& painter, const QRectF& box, int holes, double cellWidth,
                         double textScale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_holes = 0;
    double m_cellWidth = 0;
    double m_textScale = 1;
};

} // namespace reedwise
