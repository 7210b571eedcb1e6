/*
 * Derives the panel's deviation, measured from the target or else the nearest note, and its usable
 * text scale.
 */
#include "presentation/bendometer_panel_input.h"

#include <algorithm>
#include <cmath>

namespace reedwise {

std::optional<double> BendometerPanelInput::cents() const {
    if (!reading) {
        return std::nullopt;
    }
    return reading->centsFrom(target.value_or(reading->nearest()));
}

std::optional<double> BendometerPanelInput::percent() const {
    if (!reading) {
        return std::nullopt;
    }
    return reading->percentFrom(target.value_or(reading->nearest()));
}

double BendometerPanelInput::clampedTextScale() const {
    // std::clamp would pass a NaN through; infinity gives 1 as well, not 3.
    return std::isfinite(textScale) ? std::clamp(textScale, 1.0, 3.0) : 1.0;
}

} // namespace reedwise
