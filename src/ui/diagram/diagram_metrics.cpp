/*
 * Derives the cell and column sizes of one layout pass from the offered width, the window's usable
 * height and the text scale.
 */
#include "ui/diagram/diagram_metrics.h"

#include "ui/kit/note_label.h"
#include "ui/theme/poster_theme.h"

#include <algorithm>

namespace reedwise {

double baseCellHeight(double usableHeight) {
    if (usableHeight < 620) {
        return 21;
    }
    if (usableHeight < 700) {
        return 28;
    }
    return 36;
}

DiagramMetrics diagramMetrics(const DiagramInput& input, double offeredWidth) {
    DiagramMetrics m;
    const double scale = effectiveTextScale(input.textScale);
    m.holes = input.diagram ? input.diagram->tuning().holes() : 0;
    m.baseCellHeight = baseCellHeight(input.usableHeight);
    m.cellHeight = m.baseCellHeight * scale;
    m.sliderColumnWidth = input.slider ? std::max(20.0, 24.0 * scale) : 0.0;
    m.usableWidth = std::min(std::max(0.0, offeredWidth), double(maxContentWidth));
    const double minimum = 20.0 * scale;
    // With 10 holes, scale 1 and a 24 slider column, a usable width of 824 gives cells of 80; at
    // 124 the quotient of 10 yields to the minimum of 20, so the row outgrows the width.
    m.cellWidth =
        m.holes > 0 ? std::max(minimum, (m.usableWidth - m.sliderColumnWidth) / m.holes) : minimum;
    m.labelSize = noteLabelSize(input.visibleLabels());
    return m;
}

} // namespace reedwise
