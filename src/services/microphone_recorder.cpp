#include "services/microphone_recorder.h"

namespace reedwise {

MicrophoneRecorder::MicrophoneRecorder(QObject* parent)
    : QObject(parent) {}

MicrophoneRecorder::~MicrophoneRecorder() = default;

QCoro::Task<void> MicrophoneRecorder::clearConfigurationCallback() {
    ConfigurationCallback none;
    co_await setConfigurationCallback(std::move(none));
}

} // namespace reedwise
