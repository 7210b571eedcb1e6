#pragma once

#include "music/theory.h"

#include <utility>

namespace reedwise::bench {

// The tuning with the most holes, then the most cells (slider on): the largest diagram.
inline int largestTuning() {
    const QList<ScaleTone> tones = scaleDefinitions()[0].tones(0);
    auto size = [&](int i) {
        const HarpDiagram d(0, HarpRegister::standard, true, tones, harpTunings()[i]);
        return std::pair(harpTunings()[i].holes(), d.cells().size());
    };
    int best = 0;
    for (int i = 1; i < harpTunings().size(); ++i) {
        if (size(i) > size(best)) {
            best = i;
        }
    }
    return best;
}

} // namespace reedwise::bench
