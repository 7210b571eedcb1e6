#pragma once

#include "music/theory.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace reedwise {

// One target of a drill: a hole (0-based) and a row of the diagram.
struct DrillStep {
    int hole = 0;
    HarpRow row;

    bool operator==(const DrillStep&) const = default;
};

// An ordered list of targets, played one after the other.
struct Drill {
    static constexpr std::chrono::milliseconds defaultHold{500};

    QString id;
    // An English source text; the shipped ones have translations.
    QString name;
    QList<DrillStep> steps;
    // How long a target must be held within ±5 c before the drill moves on.
    std::chrono::milliseconds hold = defaultHold;

    bool operator==(const Drill&) const = default;
};

// Drills from their JSON text: {"drills": [{"id", "name", "hold-ms"?, "steps": [{"hole" (from
// 1), "row" ("drawBend-2")}]}]}. A drill with a bad field or no steps is left out; a text that
// is no such document gives none.
QList<Drill> parseDrills(const QByteArray& json);
// The drills shipped with the program, for the common bends of a Richter harp.
const QList<Drill>& shippedDrills();

// A drill being played: which target is current and how long it has been held.
class DrillRun {
public:
    explicit DrillRun(Drill drill);

    const Drill& drill() const { return m_drill; }
    int index() const { return m_index; }
    bool finished() const { return m_index >= m_drill.steps.size(); }
    std::optional<DrillStep> current() const;

    // A reading at time, in cents from the current target (none: no pitch). True when it
    // completed the current target, which moves the drill on.
    bool feed(std::chrono::milliseconds time, std::optional<double> cents);
    // Moves past the current target unheld.
    void skip();

private:
    Drill m_drill;
    int m_index = 0;
    std::optional<std::chrono::milliseconds> m_heldSince;
};

} // namespace reedwise
