#include "music/piano_range.h"

#include "music/errors.h"

#include <algorithm>

namespace reedwise {

bool PianoRange::isWhite(int midi) {
    switch (floorMod(midi, 12)) {
    case 0:
    case 2:
    case 4:
    case 5:
    case 7:
    case 9:
    case 11:
        return true;
    default:
        return false;
    }
}

PianoRange PianoRange::covering(const QList<Pitch>& pitches) {
    if (pitches.isEmpty()) {
        throw ArgumentError(QStringLiteral("No notes for the keyboard"));
    }
    const auto [lowest, highest] = std::minmax_element(pitches.begin(), pitches.end());
    int lo = lowest->midi();
    int hi = highest->midi();
    if (!isWhite(lo)) {
        --lo;
    }
    hi = std::max(hi, lo + 36);
    if (!isWhite(hi)) {
        ++hi;
    }
    return {lo, hi};
}

QList<int> PianoRange::whites() const {
    QList<int> result;
    for (int n = m_low; n <= m_high; ++n) {
        if (isWhite(n)) {
            result.append(n);
        }
    }
    return result;
}

} // namespace reedwise
