#include "trainer/bend_ladder.h"

#include <algorithm>

namespace reedwise {

BendLadder::BendLadder(const HarpDiagram& diagram, int hole) {
    for (const HarpCell& cell : diagram.cells()) {
        const Technique technique = cell.row.technique;
        if (cell.hole == hole && technique != Technique::sliderBlow &&
            technique != Technique::sliderDraw) {
            m_steps.append(cell);
        }
    }
    std::stable_sort(m_steps.begin(), m_steps.end(), [](const HarpCell& a, const HarpCell& b) {
        return a.pitch.midi() < b.pitch.midi();
    });
}

std::optional<int> BendLadder::indexOf(const HarpCell& cell) const {
    for (int i = 0; i < m_steps.size(); ++i) {
        if (m_steps[i].hole == cell.hole && m_steps[i].row == cell.row) {
            return i;
        }
    }
    return std::nullopt;
}

double BendLadder::position(double centsAboveLowest) const {
    if (m_steps.size() < 2) {
        return 0;
    }
    const int lowest = m_steps.first().pitch.midi();
    const double semitones = centsAboveLowest / 100.0;
    if (semitones <= 0) {
        return 0;
    }
    for (int i = 1; i < m_steps.size(); ++i) {
        const double below = m_steps[i - 1].pitch.midi() - lowest;
        const double above = m_steps[i].pitch.midi() - lowest;
        if (semitones <= above) {
            // Steps may be more than a semitone apart (a reed gap without bends).
            return above > below ? i - 1 + (semitones - below) / (above - below) : i;
        }
    }
    return double(m_steps.size() - 1);
}

} // namespace reedwise
