/*
 * Measures a detected pitch against a chosen target: signed cents, nearest note and a verdict of
 * below, on or above.
 */
#include "trainer/bend_target.h"

namespace reedwise {

TargetDeviation targetDeviation(const DetectedPitch& reading, Pitch target) {
    TargetDeviation deviation;
    deviation.cents = reading.centsFrom(target);
    deviation.heard = reading.nearest();
    // Exactly 5 cents off either way keeps the default status, onTarget.
    if (deviation.cents < -TargetDeviation::holdBand) {
        deviation.status = TargetStatus::below;
    } else if (deviation.cents > TargetDeviation::holdBand) {
        deviation.status = TargetStatus::above;
    }
    return deviation;
}

} // namespace reedwise
