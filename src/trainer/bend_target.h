#pragma once

#include "bendometer/pitch_detection.h"
#include "music/theory.h"

#include <optional>

namespace reedwise {

// The note a player practises: one cell of the harp diagram.
struct BendTarget {
    HarpCell cell;

    Pitch pitch() const { return cell.pitch; }
    bool operator==(const BendTarget&) const = default;
};

enum class TargetStatus { below, onTarget, above };

// A reading measured against a target instead of the nearest note.
struct TargetDeviation {
    // The scale of the needle while a target is set: one semitone either side.
    static constexpr double scaleRange = 100;
    // Within this many cents of the target the note is held.
    static constexpr double holdBand = 5;
    // The first reading this near counts as reaching the target.
    static constexpr double reachBand = 10;

    double cents = 0; // positive when sharp of the target
    TargetStatus status = TargetStatus::onTarget;
    Pitch heard; // the nearest note of the reading, still shown by name

    bool operator==(const TargetDeviation&) const = default;
};

TargetDeviation targetDeviation(const DetectedPitch& reading, Pitch target);

} // namespace reedwise
