#include "ui/controller/reedwise_screen_state.h"

#include "bendometer/bendometer.h"
#include "bendometer/pitch_detection.h"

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
    if (shown()) {
        emit changed();
    }
}

void ReedwiseScreenState::switchSection() {
    stop();
    m_bendometerOpen = !m_bendometerOpen;
    emit changed();
    syncMicrophone(m_bendometerOpen);
}

} // namespace reedwise
