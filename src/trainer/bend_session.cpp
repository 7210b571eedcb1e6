#include "trainer/bend_session.h"

#include <cmath>

namespace reedwise {

BendSession::BendSession(std::shared_ptr<TimerSource> timers, QObject* parent)
    : QObject(parent)
    , m_timers(timers ? std::move(timers) : TimerSource::qt()) {}

BendSession::~BendSession() = default;

void BendSession::setDiagram(const HarpDiagram& diagram) {
    m_diagram = diagram;
    if (m_drill) {
        takeDrillTarget();
        return;
    }
    if (m_target) {
        setTarget(cellOf({m_target->cell.hole, m_target->cell.row}));
    }
}

void BendSession::setTarget(std::optional<HarpCell> cell) {
    resetAttempt();
    m_trace.clear();
    m_lastScore.reset();
    if (!cell || !m_diagram) {
        m_target.reset();
        m_ladder = {};
    } else {
        m_target = BendTarget{*cell};
        m_ladder = BendLadder(*m_diagram, cell->hole);
    }
    m_reached = QList<bool>(m_ladder.steps().size(), false);
    emit changed();
}

void BendSession::setDrill(std::optional<Drill> drill) {
    if (!drill) {
        m_drill.reset();
        emit changed();
        return;
    }
    m_drill.emplace(std::move(*drill));
    takeDrillTarget();
}

void BendSession::takeDrillTarget() {
    // Steps the diagram lacks (a tuning without that bend) are passed over.
    while (m_drill && !m_drill->finished() && !cellOf(*m_drill->current())) {
        m_drill->skip();
    }
    setTarget(m_drill && !m_drill->finished() ? cellOf(*m_drill->current()) : std::nullopt);
}

std::optional<HarpCell> BendSession::cellOf(const DrillStep& step) const {
    if (!m_diagram) {
        return std::nullopt;
    }
    for (const HarpCell& cell : m_diagram->cells()) {
        if (cell.hole == step.hole && cell.row == step.row) {
            return cell;
        }
    }
    return std::nullopt;
}

std::optional<int> BendSession::targetStep() const {
    return m_target ? m_ladder.indexOf(m_target->cell) : std::nullopt;
}

void BendSession::addReading(const std::optional<DetectedPitch>& reading) {
    if (!m_target) {
        return;
    }
    const std::chrono::milliseconds now = m_timers->now();
    std::optional<double> cents;
    if (reading) {
        cents = reading->centsFrom(m_target->pitch());
    }
    // A notification without a new reading (a state change) adds nothing.
    if (!m_trace.isEmpty() && m_trace.last().time == now && m_trace.last().cents == cents) {
        return;
    }
    m_trace.append({now, cents});
    trimTrace(now);

    m_ladderPosition.reset();
    if (reading && !m_ladder.isEmpty()) {
        m_ladderPosition = m_ladder.position(reading->centsFrom(m_ladder.steps().first().pitch));
    }
    if (cents) {
        if (!m_attemptRunning) {
            resetAttempt();
            m_attemptRunning = true;
        }
        m_silenceSince.reset();
        m_endTimer.reset();
        m_attempt.append({now, cents});
        for (int i = 0; i < m_ladder.steps().size(); ++i) {
            if (std::abs(reading->centsFrom(m_ladder.steps()[i].pitch)) <=
                TargetDeviation::reachBand) {
                m_reached[i] = true;
            }
        }
    } else if (m_attemptRunning && !m_silenceSince) {
        m_silenceSince = now;
        m_attempt.append({now, std::nullopt});
        m_endTimer = m_timers->startOneShot(noteEndGap, [this] { endAttempt(); });
    } else if (m_attemptRunning) {
        m_attempt.append({now, std::nullopt});
    }

    if (m_drill && m_drill->feed(now, cents)) {
        const HarpCell held = m_target->cell;
        endAttempt();
        emit drillAdvanced();
        if (m_drill->finished() || !(cellOf(*m_drill->current()) == std::optional(held))) {
            takeDrillTarget();
        }
        return;
    }
    emit changed();
}

void BendSession::endAttempt() {
    m_endTimer.reset();
    if (!m_attemptRunning || !m_target) {
        return;
    }
    const std::chrono::milliseconds end = m_silenceSince ? *m_silenceSince : m_timers->now();
    QList<PitchSample> samples;
    for (const PitchSample& sample : std::as_const(m_attempt)) {
        if (sample.time < end) {
            samples.append(sample);
        }
    }
    m_attemptRunning = false;
    m_silenceSince.reset();
    m_lastScore = scoreAttempt(samples, end);
    const HarpCell cell = m_target->cell;
    emit changed();
    if (m_lastScore) {
        emit attemptEnded(cell, *m_lastScore);
    }
}

void BendSession::resetAttempt() {
    m_endTimer.reset();
    m_attempt.clear();
    m_attemptRunning = false;
    m_silenceSince.reset();
    m_ladderPosition.reset();
    m_reached = QList<bool>(m_ladder.steps().size(), false);
}

void BendSession::trimTrace(std::chrono::milliseconds now) {
    qsizetype drop = 0;
    // One reading older than the span is kept: it stands until the next one.
    while (drop + 1 < m_trace.size() && m_trace[drop + 1].time <= now - traceSpan) {
        ++drop;
    }
    m_trace.remove(0, drop);
}

} // namespace reedwise
