#include "ui/controller/reedwise_screen_state.h"

#include "bendometer/bendometer.h"

namespace reedwise {

void ReedwiseScreenState::changeA4Frequency(double frequency) {
    if (m_meter && frequency == m_meter->a4Frequency()) {
        return;
    }
    AppSettings::Changes changes;
    changes.bendometerA4Frequency = frequency;
    m_settings = m_settings.copyWith(changes); // validates before anything changes
    if (m_meter) {
        m_meter->setA4Frequency(frequency); // its notification redraws
    }
    saveSettings(m_settings);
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
