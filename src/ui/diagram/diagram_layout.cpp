/*
 * Computes where the hole bar, lines, slider markers and note cells of a diagram stand, and how
 * each cell looks. layoutDiagram() goes through the rows from top to bottom with a running y that
 * grows only by what is placed. For each visible cell it calls noteCellLook(), which leaves the
 * parts that depend on the highlighted note to lightNoteCellLook(), so these can be renewed
 * without a new layout.
 */
#include "ui/diagram/diagram_layout.h"

#include "presentation/palette.h"
#include "ui/diagram/slider_indicator.h"

#include <algorithm>

namespace reedwise {

namespace {

constexpr double holeBarSpace = 3;
constexpr double holeBarBoxHeight = 18;
// Added above and below each line, so two neighbouring lines stand 1.5 + 1.5 = 3 apart.
constexpr double lineSpace = 1.5;

bool isBendTechnique(Technique t) {
    return t == Technique::blowBend || t == Technique::drawBend || t == Technique::overblow ||
           t == Technique::overdraw;
}

bool hasSliderMarker(Technique t) {
    return t == Technique::blow || t == Technique::draw || t == Technique::sliderBlow ||
           t == Technique::sliderDraw;
}

} // namespace

void lightNoteCellLook(NoteCellLook& look, const DiagramInput& in, const HarpCell& cell) {
    const bool highlighted = in.highlighted(cell);
    look.meterNote = in.bendometerOpen && highlighted;
    // The meter's colour wins over the scale colours. With the Bendometer closed, a highlighted
    // cell keeps its scale fill and only its accent changes.
    if (look.meterNote) {
        look.fill = in.bendColor();
    } else if (!cell.scaleTone) {
        look.fill = QColor::fromRgba(palette::outsideScaleFill);
    } else {
        look.fill = roleFill(cell.scaleTone->role());
    }
    // The look may come from an earlier call, so a cell that is no longer highlighted has to lose
    // its old accent.
    look.accent.reset();
    if (highlighted) {
        look.accent = in.bendometerOpen ? in.bendColor() : QColor::fromRgba(palette::brickRed);
    }
}

NoteCellLook noteCellLook(const DiagramInput& in, const HarpCell& cell, QSizeF labelSize) {
    NoteCellLook look;
    lightNoteCellLook(look, in, cell);
    look.bend = isBendTechnique(cell.row.technique);
    look.valved = cell.valved;
    look.label = in.harpNoteLabel(cell);
    look.labelSize = labelSize;
    look.accessibleLabel = in.accessibilityLabel(cell);
    // Not renewed by lightNoteCellLook(), so a new target needs the whole look built again.
    look.target = in.targetCell && *in.targetCell == cell.id();
    return look;
}

DiagramLayout layoutDiagram(const DiagramInput& input, double offeredWidth) {
    DiagramLayout layout;
    layout.metrics = diagramMetrics(input, offeredWidth);
    const DiagramMetrics& m = layout.metrics;
    const double scale = effectiveTextScale(input.textScale);
    const double gridWidth = m.sliderColumnWidth + m.holes * m.cellWidth;
    double y = 0;
    if (input.diagram) {
        const HarpDiagram& diagram = *input.diagram;
        const QList<HarpRow>& rows = diagram.rows();
        const QList<HarpGridRow>& grid = diagram.grid();
        // Sized up front so that an index here is also the row's index; skipped rows keep an empty
        // rectangle.
        layout.lineRects.resize(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            const HarpRow& row = rows[r];
            // Tested before the row's visibility, so the bar appears above the first draw row even
            // when that row is hidden.
            if (row.technique == Technique::draw && !layout.holeBar) {
                y += holeBarSpace;
                // Only the box follows the text scale: at 1.5 it is 27 high, and the bar takes 3 +
                // 27 + 3 = 33.
                const double barHeight = holeBarBoxHeight * scale;
                layout.holeBar = DiagramLayout::HoleBar{
                    QRectF(m.sliderColumnWidth, y, m.holes * m.cellWidth, barHeight), m.holes,
                    m.cellWidth, scale};
                y += barHeight + holeBarSpace;
            }
            // A grid shorter than the row list gives an empty row here, which is then skipped.
            const HarpGridRow gridRow = r < grid.size() ? grid[r] : HarpGridRow();
            const bool anyCell = std::any_of(gridRow.cbegin(), gridRow.cend(),
                                             [](const auto& c) { return c.has_value(); });
            // A skipped row leaves y alone, so the next line closes the gap. Cells hidden by
            // cellVisible() still count as present, and their row keeps its line.
            if (!input.rowVisible(row) || !anyCell) {
                continue;
            }
            y += lineSpace;
            layout.lineRects[r] = QRectF(0, y, gridWidth, m.cellHeight);
            if (input.slider && hasSliderMarker(row.technique)) {
                layout.indicators.append(
                    {row,
                     QRectF(0, y, m.sliderColumnWidth + SliderIndicator::iconShift, m.cellHeight)});
            }
            // With a slider column of 20 and cells 30 wide, hole index 2 starts at x = 20 + 2 * 30
            // = 80.
            for (int hole = 0; hole < m.holes && hole < gridRow.size(); ++hole) {
                const std::optional<HarpCell>& cell = gridRow[hole];
                if (!cell || !input.cellVisible(*cell)) {
                    continue; // an empty box keeps the columns aligned
                }
                layout.cells.append(
                    {*cell,
                     QRectF(m.sliderColumnWidth + hole * m.cellWidth, y, m.cellWidth, m.cellHeight),
                     noteCellLook(input, *cell, m.labelSize)});
            }
            y += m.cellHeight + lineSpace;
        }
    }
    // Without a diagram y is still 0, so the size keeps the grid's width but has no height.
    layout.size = QSizeF(gridWidth, y);
    return layout;
}

} // namespace reedwise
