#pragma once

#include <QList>

#include <chrono>
#include <optional>

namespace reedwise {

// One reading of an attempt: when it came, and its cents from the target (none: no pitch).
struct PitchSample {
    std::chrono::milliseconds time{0};
    std::optional<double> cents;

    bool operator==(const PitchSample&) const = default;
};

// How one attempt went. Each reading stands until the next one (the last until the note's
// end); a reading without pitch is a gap that ends a run.
struct AttemptScore {
    std::chrono::milliseconds duration{0};
    // From the onset to the first reading within ±10 c; none when it never came.
    std::optional<std::chrono::milliseconds> timeToReach;
    // Time within ±5 c, in all and in the longest unbroken run.
    std::chrono::milliseconds held{0};
    std::chrono::milliseconds longestRun{0};
    // Of the deviation while held, weighted by time; none when nothing was held.
    std::optional<double> meanCents;
    std::optional<double> spreadCents; // standard deviation

    bool operator==(const AttemptScore&) const = default;
};

// The score of the readings from the onset (the first with pitch) to end, the note's end.
// None when no reading has pitch.
std::optional<AttemptScore> scoreAttempt(const QList<PitchSample>& samples,
                                         std::chrono::milliseconds end);

} // namespace reedwise
