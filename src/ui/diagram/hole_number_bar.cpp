/*
 * Paints a dark strip with the numbers 1 to holes, each centred in a column of its own. The widget
 * only stores the column values and repaints when one differs; the drawing is a static function
 * that takes everything as arguments, so it works on any painter and box.
 */
#include "ui/diagram/hole_number_bar.h"

#include "presentation/palette.h"
#include "ui/kit/note_label.h"

#include <QPainter>

namespace reedwise {

HoleNumberBar::HoleNumberBar(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("hole-numbers"));
}

void HoleNumberBar::setColumns(int holes, double cellWidth, double textScale) {
    if (holes == m_holes && cellWidth == m_cellWidth && textScale == m_textScale) {
        return;
    }
    m_holes = holes;
    m_cellWidth = cellWidth;
    m_textScale = textScale;
    update();
}

void HoleNumberBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBar(painter, QRectF(rect()), m_holes, m_cellWidth, m_textScale);
}

void HoleNumberBar::paintBar(QPainter& painter, const QRectF& box, int holes, double cellWidth,
                             double textScale) {
    painter.save();
    painter.fillRect(box, QColor::fromRgba(palette::ink));
    if (holes > 0 && cellWidth > 0) {
        QFont font = noteLabelStyle(painter);
        // Qt rejects a pixel size of zero or less, hence the floor of 1; a scale of 1.25 gives 15.
        font.setPixelSize(std::max(1, int(std::lround(12 * textScale))));
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(palette::white));
        for (int hole = 0; hole < holes; ++hole) {
            // Columns count from the box's left edge: at a cell width of 40.5, hole index 2 starts
            // 81 in and shows 3.
            const QRectF column(box.left() + hole * cellWidth, box.top(), cellWidth, box.height());
            painter.drawText(column, Qt::AlignCenter, QString::number(hole + 1));
        }
    }
    painter.restore();
}

} // namespace reedwise
