#include "trainer/attempt_score.h"

#include "trainer/bend_target.h"

#include <algorithm>
#include <cmath>

namespace reedwise {

std::optional<AttemptScore> scoreAttempt(const QList<PitchSample>& samples,
                                         std::chrono::milliseconds end) {
    using std::chrono::milliseconds;
    const auto onset = std::find_if(samples.begin(), samples.end(),
                                    [](const PitchSample& sample) { return sample.cents; });
    if (onset == samples.end()) {
        return std::nullopt;
    }
    AttemptScore score;
    score.duration = std::max(milliseconds(0), end - onset->time);
    milliseconds run{0};
    double weighted = 0;
    double weightedSquares = 0;
    for (auto it = onset; it != samples.end(); ++it) {
        const milliseconds until = std::next(it) == samples.end() ? end : std::next(it)->time;
        const milliseconds span = std::max(milliseconds(0), until - it->time);
        if (!it->cents) {
            run = milliseconds(0);
            continue;
        }
        const double cents = *it->cents;
        if (!score.timeToReach && std::abs(cents) <= TargetDeviation::reachBand) {
            score.timeToReach = it->time - onset->time;
        }
        if (std::abs(cents) <= TargetDeviation::holdBand) {
            score.held += span;
            run += span;
            score.longestRun = std::max(score.longestRun, run);
            weighted += cents * double(span.count());
            weightedSquares += cents * cents * double(span.count());
        } else {
            run = milliseconds(0);
        }
    }
    if (score.held.count() > 0) {
        const double total = double(score.held.count());
        const double mean = weighted / total;
        score.meanCents = mean;
        score.spreadCents = std::sqrt(std::max(0.0, weightedSquares / total - mean * mean));
    }
    return score;
}

} // namespace reedwise
