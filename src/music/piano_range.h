#pragma once

#include "music/theory.h"

#include <QList>

namespace reedwise {

// The stretch of piano keys drawn for a diagram: white-key ends, at least three octaves.
class PianoRange {
public:
    constexpr PianoRange(int low, int high)
        : m_low(low)
        , m_high(high) {}

    // pitches must not be empty.
    static PianoRange covering(const QList<Pitch>& pitches);
    static bool isWhite(int midi);

    constexpr int low() const { return m_low; }
    constexpr int high() const { return m_high; }
    QList<int> whites() const;

    constexpr bool operator==(const PianoRange&) const = default;

private:
    int m_low;
    int m_high;
};

} // namespace reedwise
