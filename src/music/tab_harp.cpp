#include "music/tab_harp.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace reedwise {

namespace {

int techniqueEffort(Technique technique) {
    switch (technique) {
    case Technique::blow:
    case Technique::draw:
        return 0;
    case Technique::sliderBlow:
    case Technique::sliderDraw:
        return 1;
    case Technique::blowBend:
    case Technique::drawBend:
        return 2;
    case Technique::overblow:
    case Technique::overdraw:
        return 3;
    }
    return 3;
}

bool isOverbend(Technique technique) {
    return technique == Technique::overblow || technique == Technique::overdraw;
}

} // namespace

TabHarp::TabHarp(int harpKey, HarpRegister reg, const HarpTuning& tuning, bool slider,
                 bool overbends)
    : TabHarp(HarpDiagram(harpKey, reg, slider, {}, tuning), overbends) {}

TabHarp::TabHarp(HarpDiagram diagram, bool overbends)
    : m_diagram(std::move(diagram))
    , m_overbends(overbends) {
    for (const HarpCell& cell : m_diagram.cells()) {
        if (m_overbends || !isOverbend(cell.row.technique)) {
            m_byMidi[cell.pitch.midi()].append(cell);
        }
    }
}

std::variant<HarpCell, TabProblem> TabHarp::resolve(const TabSymbol& symbol) const {
    if (symbol.hole < 1 || symbol.hole > m_diagram.tuning().holes()) {
        return TabProblem::noSuchHole;
    }
    const TabProblem missing = symbol.overbend ? TabProblem::noOverbend : TabProblem::noSuchBend;
    const std::optional<HarpRow> row = symbol.row();
    if (symbol.slide && !m_diagram.rows().contains(HarpRow{Technique::sliderBlow, 0})) {
        return TabProblem::noSlide;
    }
    if (symbol.overbend && !m_overbends) {
        return TabProblem::noOverbend;
    }
    if (!row) {
        return missing;
    }
    const qsizetype index = m_diagram.rows().indexOf(*row);
    if (index < 0) {
        return missing;
    }
    const std::optional<HarpCell>& cell = m_diagram.grid()[index][symbol.hole - 1];
    // A valve mark asks for a valved bend; a bend written without it still names the only
    // bend its row holds there, valved or not.
    if (!cell || (symbol.valved && !cell->valved)) {
        return missing;
    }
    return *cell;
}

QList<HarpCell> TabHarp::cellsFor(Pitch pitch, std::optional<int> previousHole) const {
    QList<HarpCell> cells = m_byMidi.value(pitch.midi());
    const auto key = [&](const HarpCell& cell) {
        const int distance = previousHole ? std::abs(cell.hole - *previousHole) : 0;
        return std::tuple(techniqueEffort(cell.row.technique), distance, cell.row.steps, cell.hole);
    };
    std::stable_sort(cells.begin(), cells.end(),
                     [&](const HarpCell& a, const HarpCell& b) { return key(a) < key(b); });
    return cells;
}

} // namespace reedwise

namespace reedwise {

std::optional<int> TabHarp::effort(Pitch pitch) const {
    const auto found = m_byMidi.constFind(pitch.midi());
    if (found == m_byMidi.cend()) {
        return std::nullopt;
    }
    int least = 3;
    for (const HarpCell& cell : *found) {
        least = std::min(least, techniqueEffort(cell.row.technique));
    }
    return least;
}

} // namespace reedwise
