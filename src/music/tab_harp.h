#pragma once

#include "music/tab_symbol.h"
#include "music/theory.h"

#include <QHash>
#include <QList>

#include <optional>
#include <variant>

namespace reedwise {

// Why a tab symbol or text cannot be read on a harp.
enum class TabProblem {
    noSuchHole,    // the hole number is not on this harp
    noSuchBend,    // the hole gives no such bend with this tuning
    noOverbend,    // the hole has no such overbend, or overbends are not in use
    noSlide,       // a slider mark while the slider is off
    malformed,     // a hole number whose marks no tab uses (4o', 5**)
    unclosedChord, // a ( without its ) on the same line
};

// One harp as tab reads it: the diagram of a key, register, tuning and slider state, and
// whether overbends are in use.
class TabHarp {
public:
    TabHarp(int harpKey, HarpRegister reg, const HarpTuning& tuning, bool slider, bool overbends);
    // A harp whose diagram is already built; its scale tones are kept with its cells.
    TabHarp(HarpDiagram diagram, bool overbends);

    const HarpDiagram& diagram() const { return m_diagram; }
    bool overbends() const { return m_overbends; }

    // The cell a symbol names, or why there is none.
    std::variant<HarpCell, TabProblem> resolve(const TabSymbol& symbol) const;

    // The cells that sound the note, the preferred first: a plain blow or draw, then the
    // slider, then a bend, then an overbend; within each, the nearest hole to the previous
    // note, then the shallower bend, then the lower hole. Overbends only when in use.
    QList<HarpCell> cellsFor(Pitch pitch, std::optional<int> previousHole = std::nullopt) const;
    // How hard the easiest cell of the note is: 0 plain, 1 slider, 2 bend, 3 overbend; none
    // when the harp lacks the note.
    std::optional<int> effort(Pitch pitch) const;

private:
    HarpDiagram m_diagram;
    bool m_overbends;
    QHash<int, QList<HarpCell>> m_byMidi;
};

} // namespace reedwise
