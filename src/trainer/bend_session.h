#pragma once

#include "async/timer_source.h"
#include "bendometer/pitch_detection.h"
#include "trainer/attempt_score.h"
#include "trainer/bend_ladder.h"
#include "trainer/bend_target.h"
#include "trainer/drill.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace reedwise {

// A practice session at one target: the meter's readings against it, the trace of the last
// seconds, the ladder steps reached in the current attempt and, at each note's end, its score.
// An attempt runs from the first reading with pitch to the start of a silence of noteEndGap.
class BendSession : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds traceSpan{8000};
    static constexpr std::chrono::milliseconds noteEndGap{300};

    // A null timer source means QTimer.
    explicit BendSession(std::shared_ptr<TimerSource> timers = nullptr, QObject* parent = nullptr);
    ~BendSession() override;

    // The diagram the targets are cells of; a target whose cell it lacks is cleared.
    void setDiagram(const HarpDiagram& diagram);
    // Ends any attempt without a score and starts afresh at the cell (none: no target).
    void setTarget(std::optional<HarpCell> cell);
    // Plays a drill from its first target that the diagram has; none ends the drill.
    void setDrill(std::optional<Drill> drill);

    // The meter's current reading (none: no pitch), at the timers' clock.
    void addReading(const std::optional<DetectedPitch>& reading);

    const std::optional<BendTarget>& target() const { return m_target; }
    const BendLadder& ladder() const { return m_ladder; }
    std::optional<int> targetStep() const;
    // The last traceSpan of readings, oldest first, in cents from the target.
    const QList<PitchSample>& trace() const { return m_trace; }
    std::chrono::milliseconds now() const { return m_timers->now(); }
    // The heard pitch on the ladder in steps (see BendLadder::position); none without pitch.
    std::optional<double> ladderPosition() const { return m_ladderPosition; }
    // One flag per ladder step: reached within ±10 c in the current attempt.
    const QList<bool>& reachedSteps() const { return m_reached; }
    bool attemptRunning() const { return m_attemptRunning; }
    const std::optional<AttemptScore>& lastScore() const { return m_lastScore; }
    const std::optional<DrillRun>& drill() const { return m_drill; }

signals:
    void changed();
    // The cell is the target the attempt was played at.
    void attemptEnded(const reedwise::HarpCell& cell, const reedwise::AttemptScore& score);
    // The drill moved on to its next target, or finished.
    void drillAdvanced();

private:
    void resetAttempt();
    void endAttempt();
    void trimTrace(std::chrono::milliseconds now);
    std::optional<HarpCell> cellOf(const DrillStep& step) const;
    void takeDrillTarget();

    std::shared_ptr<TimerSource> m_timers;
    std::optional<HarpDiagram> m_diagram;
    std::optional<BendTarget> m_target;
    BendLadder m_ladder;
    QList<PitchSample> m_trace;
    QList<PitchSample> m_attempt;
    QList<bool> m_reached;
    std::optional<double> m_ladderPosition;
    bool m_attemptRunning = false;
    std::optional<std::chrono::milliseconds> m_silenceSince;
    std::unique_ptr<TimerSource::Handle> m_endTimer;
    std::optional<AttemptScore> m_lastScore;
    std::optional<DrillRun> m_drill;
};

} // namespace reedwise
