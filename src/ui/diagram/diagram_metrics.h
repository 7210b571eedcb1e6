#pragma once

#include "presentation/diagram_input.h"

#include <QSizeF>

namespace reedwise {

// The sizes of one build of the panel.
struct DiagramMetrics {
    double baseCellHeight = 0;
    double cellHeight = 0;
    double cellWidth = 0;
    double sliderColumnWidth = 0;
    double usableWidth = 0;
    QSizeF labelSize;
    int holes = 0;
};

// Sizes for the width the parent offers.
DiagramMetrics diagramMetrics(const DiagramInput& input, double offeredWidth);

// 21 below a usable height of 620, 28 below 700, 36 from there up.
double baseCellHeight(double usableHeight);

} // namespace reedwise
