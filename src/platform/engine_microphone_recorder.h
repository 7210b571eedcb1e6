#pragma once

#include "services/microphone_recorder.h"

#include <memory>

namespace reedwise {

class AudioEngine;

// The microphone as a record stream on the audio engine's connection: the server delivers
// mono signed 16-bit at the rate asked for, so a chunk only crosses to the UI thread. Of the
// configuration it honours the encoding, the rate and the channel count; the sound server has
// no gain, echo or noise processing on a plain record stream and no bit rate for raw samples,
// and the engine itself follows a new input device, so the other fields of the request have
// nothing to change here.
class EngineMicrophoneRecorder final : public MicrophoneRecorder {
    Q_OBJECT
public:
    explicit EngineMicrophoneRecorder(std::shared_ptr<AudioEngine> engine,
                                      QObject* parent = nullptr);
    ~EngineMicrophoneRecorder() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<void> setConfigurationCallback(ConfigurationCallback callback) override;
    QCoro::Task<void> startStream(MicrophoneConfiguration configuration) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> release() override;

private:
    void reportConfiguration();
    void closeCapture();

    std::shared_ptr<AudioEngine> m_engine;
    ConfigurationCallback m_configurationCallback;
    MicrophoneConfiguration m_configuration;
    bool m_capturing = false;
    bool m_released = false;
    int m_generation = 0; // a stop or a later start overtakes a start and its chunks
};

} // namespace reedwise
