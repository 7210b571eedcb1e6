#pragma once

#include "music/theory.h"

#include <QWidget>

namespace reedwise {

// The slider marker of one diagram line: pressed on the slider lines, released on the plain
// blow and draw lines. The symbol stands at the right edge of the slider column, shifted
// iconShift past it into the first cell's side space, so the view is that much wider than the
// column.
class SliderIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal iconShift = 1.5;

    SliderIndicator(const HarpRow& row, const QString& accessibleLabel, QWidget* parent = nullptr);

    bool pressed() const { return m_pressed; }
    static bool isPressedRow(const HarpRow& row);

    // The slider column's width, measured from the view's left edge.
    qreal columnWidth() const { return m_columnWidth; }
    void setColumnWidth(qreal width);

    // Paints the marker of a line into box (the view's rectangle), as the screen shows it.
    static void paintMarker(QPainter& painter, const QRectF& box, qreal columnWidth, bool pressed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed;
    qreal m_columnWidth = 0;
};

} // namespace reedwise
