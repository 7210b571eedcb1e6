#pragma once

#include "music/theory.h"

#include <QList>

#include <optional>

namespace reedwise {

// Every note one hole gives without the slider, in rising pitch: the lower reed, each bend
// step, the higher reed and the overbend.
class BendLadder {
public:
    BendLadder() = default;
    BendLadder(const HarpDiagram& diagram, int hole);

    const QList<HarpCell>& steps() const { return m_steps; }
    bool isEmpty() const { return m_steps.isEmpty(); }
    // The index of the step with this cell's row, if the ladder has it.
    std::optional<int> indexOf(const HarpCell& cell) const;
    // Where a pitch in cents above the lowest step lies on the ladder, in steps: 1.5 is halfway
    // between the second and the third. Clamped to the ladder's ends.
    double position(double centsAboveLowest) const;

    bool operator==(const BendLadder&) const = default;

private:
    QList<HarpCell> m_steps;
};

} // namespace reedwise
