#include "ui/diagram/hole_number_bar.h"

#include "ui/kit/note_label.h"
#include "ui/theme/palette.h"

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
    painter.fillRect(rect(), QColor::fromRgba(palette::ink));
    if (m_holes <= 0 || !(m_cellWidth > 0)) {
        return;
    }
    QFont font = noteLabelStyle();
    font.setPixelSize(std::max(1, int(std::lround(12 * m_textScale))));
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(palette::white));
    for (int hole = 0; hole < m_holes; ++hole) {
        const QRectF box(hole * m_cellWidth, 0, m_cellWidth, height());
        painter.drawText(box, Qt::AlignCenter, QString::number(hole + 1));
    }
}

} // namespace reedwise
