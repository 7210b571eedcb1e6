#pragma once

#include "ui/diagram/diagram_metrics.h"
#include "ui/diagram/note_cell_look.h"

#include <QList>
#include <QRectF>

#include <optional>

namespace reedwise {

// Where everything of one diagram stands, in grid coordinates: the screen's panel places its
// widgets there and the printed chart paints there, so both show the same diagram.
struct DiagramLayout {
    struct Cell {
        HarpCell cell;
        QRectF rect;
        NoteCellLook look;
    };
    struct Indicator {
        HarpRow row;
        // Wider than the slider column by the symbol's shift into the first cell.
        QRectF rect;
    };
    struct HoleBar {
        QRectF rect;
        int holes = 0;
        double cellWidth = 0;
        double textScale = 1;
    };

    DiagramMetrics metrics;
    std::optional<HoleBar> holeBar;
    // One per row of the diagram; empty for a row without a line.
    QList<QRectF> lineRects;
    QList<Indicator> indicators;
    QList<Cell> cells; // in row order, then hole order
    QSizeF size;
};

// The layout for the width the parent offers.
DiagramLayout layoutDiagram(const DiagramInput& input, double offeredWidth);

// What a cell shows for the input, with the common label box of the build.
NoteCellLook noteCellLook(const DiagramInput& input, const HarpCell& cell, QSizeF labelSize);
// Renews the parts of a cell's look that depend on the lit note: fill, accent, meter note.
void lightNoteCellLook(NoteCellLook& look, const DiagramInput& input, const HarpCell& cell);

} // namespace reedwise
