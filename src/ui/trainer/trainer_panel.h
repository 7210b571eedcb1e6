#pragma once

#include "trainer/attempt_score.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace reedwise {

class BendLadderView;
class BendSession;
class LabelledDropdown;
class PanelButton;
class PitchTraceView;
class ReedwiseScreenState;

// The bend trainer under the meter: the target and drill lists; with a target, its hole's
// ladder beside the pitch trace, the last attempt's scores (read to a screen reader when the
// attempt ends) and the buttons to freeze or save the trace, play the target, see the
// progress and clear the target.
class TrainerPanel : public QWidget {
    Q_OBJECT
public:
    explicit TrainerPanel(ReedwiseScreenState& state, QWidget* parent = nullptr);
    ~TrainerPanel() override;

    BendLadderView* ladder() const { return m_ladder; }
    PitchTraceView* traceView() const { return m_trace; }
    LabelledDropdown* targetList() const { return m_targets; }
    LabelledDropdown* drillList() const { return m_drills; }
    QLabel* scoreLabel() const { return m_score; }
    PanelButton* pauseButton() const { return m_pause; }

    // Opens the progress of the current target.
    void showProgress();
    // Asks for a file and saves the trace there.
    void saveTrace();

private:
    void follow(BendSession* session);
    void rebuild();
    void showReading();
    void attemptEnded(const AttemptScore& score);
    QString text(const char* source) const;

    QPointer<ReedwiseScreenState> m_state;
    QPointer<BendSession> m_session;
    LabelledDropdown* m_targets;
    LabelledDropdown* m_drills;
    QLabel* m_hint;
    QWidget* m_practice;
    BendLadderView* m_ladder;
    PitchTraceView* m_trace;
    QLabel* m_score;
    PanelButton* m_pause;
    PanelButton* m_save;
    PanelButton* m_play;
    PanelButton* m_progress;
    PanelButton* m_clear;
};

} // namespace reedwise
