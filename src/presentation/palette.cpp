/*
 * Maps a pitch deviation and a tonal role to colours of the shared palette.
 */
#include "presentation/palette.h"

#include <cmath>

namespace reedwise {

QColor pitchAccuracyColor(std::optional<double> cents) {
    // NaN needs its own test: it fails both comparisons below and would come out green, as if in
    // tune.
    if (!cents || std::isnan(*cents)) {
        return QColor::fromRgba(palette::text);
    }
    // The limits themselves are in tune: 5.0 is green, 5.1 is red.
    if (*cents > 5.0) {
        return QColor::fromRgba(palette::brickRed);
    }
    if (*cents < -5.0) {
        return QColor::fromRgba(palette::accuracyBlue);
    }
    return QColor::fromRgba(palette::accuracyGreen);
}

QColor roleFill(TonalRole role) {
    switch (role) {
    case TonalRole::tonic:
        return QColor::fromRgba(palette::tonicFill);
    case TonalRole::subdominant:
        return QColor::fromRgba(palette::subdominantFill);
    case TonalRole::dominant:
        return QColor::fromRgba(palette::dominantFill);
    case TonalRole::other:
        break;
    }
    // Also the colour for a value outside the enum.
    return QColor::fromRgba(palette::otherToneFill);
}

} // namespace reedwise
