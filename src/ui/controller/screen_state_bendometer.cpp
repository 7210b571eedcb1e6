#include "ui/controller/reedwise_screen_state.h"

#include "bendometer/bendometer.h"
#include "bendometer/pitch_detection.h"
#include "trainer/bend_session.h"

#include <QPointer>

namespace reedwise {

bool ReedwiseScreenState::changeA4Frequency(std::optional<double> frequency) {
    if (!frequency || !isDetectableFrequency(*frequency)) {
        return false;
    }
    if (m_meter && *frequency == m_meter->a4Frequency()) {
        return true;
    }
    AppSettings::Changes changes;
    changes.bendometerA4Frequency = *frequency;
    m_settings = m_settings.copyWith(changes);
    if (m_meter) {
        m_meter->setA4Frequency(*frequency); // its notification redraws
    }
    saveSettings(m_settings);
    return true;
}

void ReedwiseScreenState::meterChanged() {
    if (!shown()) {
        return;
    }
    if (m_trainer && m_bendometerOpen) {
        m_trainer->addReading(m_meter->reading());
    }
    updateMeter(m_model, sources());
    if (m_meter->reading()) {
        m_microphoneRestarted = false; // the microphone works
    }
    // A capture that ended by itself (its device went away) while the section is open and no
    // start or stop of ours is under way: start once more, so that a missing device shows
    // its error instead of a meter that silently hears nothing.
    const bool idle = !m_meter->listening() && !m_meter->busy();
    if (idle && m_bendometerOpen && m_appActive && m_meter->error().isEmpty() &&
        !microphoneSyncPending() && !m_microphoneRestarted && m_meterStarted) {
        m_microphoneRestarted = true;
        syncMicrophone(false);
    }
    m_meterStarted = m_meter->listening() || (m_meterStarted && m_meter->busy());
    emit meterUpdated();
}

void ReedwiseScreenState::switchSection() {
    stop();
    m_bendometerOpen = !m_bendometerOpen;
    m_microphoneRestarted = false;
    emit changed();
    syncMicrophone(m_bendometerOpen);
}

QCoro::Task<void> ReedwiseScreenState::editBendometerA4() {
    if (!m_meter || !m_bendometerDialogs.editA4 || !shown()) {
        co_return;
    }
    QPointer<ReedwiseScreenState> self(this);
    const std::optional<double> value = co_await m_bendometerDialogs.editA4(m_meter->a4Frequency());
    if (self) {
        applyBendometerA4(value);
    }
}

QCoro::Task<void> ReedwiseScreenState::calibrateBendometer() {
    if (!m_meter || !m_bendometerDialogs.calibrate || !shown()) {
        co_return;
    }
    QPointer<ReedwiseScreenState> self(this);
    m_microphoneRestarted = false;
    syncMicrophone(true);
    const std::optional<double> value = co_await m_bendometerDialogs.calibrate(*m_meter);
    if (self) {
        applyBendometerA4(value);
    }
}

void ReedwiseScreenState::applyBendometerA4(std::optional<double> value) {
    if (shown()) {
        changeA4Frequency(value); // none, an equal or an out-of-range value changes nothing
    }
}

} // namespace reedwise
