#include "music/valves.h"

#include <algorithm>

namespace reedwise {

HoleBends holeBends(int diff, bool blowValve, bool drawValve) {
    HoleBends bends;
    // A reed whose partner's slot is valved bends alone by one semitone; otherwise only the
    // higher reed bends, down to a semitone above the lower one.
    if (drawValve) {
        bends.blowBends = 1;
        bends.blowValved = true;
    } else {
        bends.blowBends = std::clamp(-diff - 1, 0, 3);
    }
    if (blowValve) {
        bends.drawBends = 1;
        bends.drawValved = true;
    } else {
        bends.drawBends = std::clamp(diff - 1, 0, 3);
    }
    const bool valved = blowValve || drawValve;
    bends.overblow = !valved && diff > 0;
    bends.overdraw = !valved && diff < 0;
    return bends;
}

} // namespace reedwise
