#include "ui/theme/palette.h"

#include <cmath>

namespace reedwise {

QColor pitchAccuracyColor(std::optional<double> cents) {
    if (!cents || std::isnan(*cents)) {
        return QColor::fromRgba(palette::text);
    }
    if (*cents > 5.0) {
        return QColor::fromRgba(palette::brickRed);
    }
    if (*cents < -5.0) {
        return QColor::fromRgba(palette::accuracyBlue);
    }
    return QColor::fromRgba(palette::accuracyGreen);
}

} // namespace reedwise
