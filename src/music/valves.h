#pragma once

#include <QList>

namespace reedwise {

// Windsaver valves of a tuning: one flag per reed, hole 1 first. A flag means a valve over
// that reed's slot, which closes the slot while the hole's other reed plays.
struct ReedValves {
    QList<bool> blows;
    QList<bool> draws;

    bool operator==(const ReedValves&) const = default;
};

// What one hole gives beyond its plain blow and draw notes.
struct HoleBends {
    int blowBends = 0;       // semitones the blow reed bends down, 0..3
    int drawBends = 0;       // semitones the draw reed bends down, 0..3
    bool blowValved = false; // the blow bend is a single-reed (valved) bend
    bool drawValved = false; // the draw bend is a single-reed (valved) bend
    bool overblow = false;
    bool overdraw = false;

    bool operator==(const HoleBends&) const = default;
};

// The bends of a hole whose draw reed lies diff semitones above its blow reed.
//
// Without valves: the higher reed bends down dual-reed style to a semitone above the lower
// reed (at most three semitones), and the lower reed gives the overblow or overdraw.
//
// A valve over one reed's slot isolates the other reed: with the partner's slot closed, that
// reed can no longer bend together with it, but bends on its own by about a half step (a
// "valved bend"). So a valve on the higher reed ("half-valving") keeps the higher reed's
// dual-reed bends and gives the lower reed a valved bend; valves on both reeds ("full
// valving") leave each reed a valved bend and no dual-reed bends. An overbend needs air to
// leak past the partner reed, which a valve stops, so a hole with any valve has none.
//
// Sources: 1623 Custom Harmonicas, "Half-Valving Diatonic – Wind Savers and the Single Reed
// Bend" (the valve over the higher-pitched slot; holes 1–6 on the draw plate, 7–10 on the blow
// plate); bluesharmonica.com, "Two Half-Valving Strategies for Diatonic Harmonicas" (an
// isolated reed bends a half step below its pitch; no overblowing); Pat Missin, "Why do
// chromatic harmonicas have valves?" (valves on both reeds stop the dual-reed bends, and each
// reed then bends on its own).
HoleBends holeBends(int diff, bool blowValve, bool drawValve);

} // namespace reedwise
