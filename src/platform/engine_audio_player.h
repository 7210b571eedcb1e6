#pragma once

#include "platform/voice_mixer.h"
#include "services/audio_player.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace reedwise {

class AudioEngine;

// The note player's output on the audio engine: each file is decoded once and kept as PCM,
// and a note is a voice of the engine's mixer. Handing one note over to the next, fading and
// starting at a frame all happen on the engine's sample clock.
class EngineAudioPlayer final : public AudioPlayer {
public:
    explicit EngineAudioPlayer(std::shared_ptr<AudioEngine> engine);
    // Silences its note at once.
    ~EngineAudioPlayer() override;

    QCoro::Task<void> setReleaseMode(ReleaseMode mode) override;
    QCoro::Task<void> play(const QString& filePath, double volume) override;
    QCoro::Task<void> setVolume(double volume) override;
    QCoro::Task<void> stop() override;
    bool isPlaying() const override;
    QCoro::Task<void> dispose() override;

    int sampleRate() const override;
    QCoro::Task<void> playAt(const QString& filePath, double volume, SampleTime at) override;
    QCoro::Task<void> fadeOut(int steps, std::chrono::milliseconds step) override;
    std::optional<SampleTime> lastStart() const override { return m_lastStart; }

    // The hand-over from one note to the next: the old one fades out in these steps first.
    static constexpr int handOverSteps = 20;
    static constexpr std::chrono::milliseconds handOverStep{1};
    // Decoded tones kept, as many as the note player keeps WAV bytes.
    static constexpr int maxDecodedTones = 48;

private:
    VoiceMixer::Pcm pcmOf(const QString& filePath);
    QCoro::Task<void> start(QString filePath, double volume, std::optional<SampleTime> at);

    std::shared_ptr<AudioEngine> m_engine;
    // By file path (a tone's file never changes), oldest first; a sounding voice keeps its
    // own reference when its entry goes.
    std::vector<std::pair<QString, VoiceMixer::Pcm>> m_pcm;
    ReleaseMode m_mode = ReleaseMode::stop;
    int m_voice = 0; // the newest note's voice, 0 before the first
    std::optional<SampleTime> m_lastStart;
    bool m_disposed = false;
};

} // namespace reedwise
