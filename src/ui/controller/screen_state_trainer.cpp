// The bend trainer's side of the controller: the practice session at a target, fed by the
// meter, and the practice history its attempts go to.
#include "ui/controller/reedwise_screen_state.h"

#include "bendometer/bendometer.h"
#include "l10n/app_strings.h"
#include "trainer/bend_session.h"
#include "trainer/practice_log.h"

#include <QDateTime>

namespace reedwise {

BendSession& ReedwiseScreenState::ensureTrainer() {
    if (!m_trainer) {
        m_trainer = std::make_unique<BendSession>(m_timers);
        m_trainer->setDiagram(*m_diagram);
        connect(m_trainer.get(), &BendSession::changed, this, &ReedwiseScreenState::trainerChanged);
        connect(m_trainer.get(), &BendSession::attemptEnded, this,
                &ReedwiseScreenState::recordAttempt);
        emit trainerCreated();
    }
    return *m_trainer;
}

void ReedwiseScreenState::practise(std::optional<HarpCell> cell) {
    if (!shown()) {
        return;
    }
    BendSession& trainer = ensureTrainer();
    trainer.setDrill(std::nullopt);
    trainer.setTarget(cell);
}

void ReedwiseScreenState::startDrill(const Drill& drill) {
    if (shown()) {
        ensureTrainer().setDrill(drill);
    }
}

void ReedwiseScreenState::endDrill() {
    if (m_trainer && m_trainer->drill()) {
        m_trainer->setDrill(std::nullopt);
        m_trainer->setTarget(std::nullopt);
    }
}

void ReedwiseScreenState::trainerChanged() {
    std::optional<HarpCell> target;
    if (m_trainer->target()) {
        target = m_trainer->target()->cell;
    }
    // Only a new target redraws the screen: readings reach the trainer's own views.
    if (target != m_shownTarget) {
        m_shownTarget = target;
        emit changed();
    }
}

PracticeLog& ReedwiseScreenState::practiceLog() {
    if (!m_practiceLog) {
        m_practiceLog = std::make_unique<PracticeLog>(
            m_practiceLogPath.isEmpty() ? PracticeLog::defaultPath() : m_practiceLogPath);
    }
    return *m_practiceLog;
}

void ReedwiseScreenState::recordAttempt(const HarpCell& cell, const AttemptScore& score) {
    AttemptRecord attempt;
    attempt.time = QDateTime::currentDateTime();
    attempt.harpKey = m_settings.keys().harpKey();
    attempt.tuning = m_diagram->tuning().id();
    attempt.cell = cell.id();
    attempt.a4Frequency = m_meter ? m_meter->a4Frequency() : 440.0;
    attempt.score = score;
    PracticeLog& log = practiceLog();
    // One message for a history that cannot be used; practice goes on without it.
    if (!log.record(attempt) && !m_practiceLogWarned) {
        m_practiceLogWarned = true;
        notify(text(log.error()));
    }
}

} // namespace reedwise
