#pragma once

#include "audio/audio_player.h"

#include <QUrl>

#include <chrono>
#include <memory>

class QSoundEffect;

namespace reedwise {

// The note player's output on QSoundEffect: it holds the whole WAV in memory and
// repeats it sample-exactly when looping.
class QtAudioPlayer final : public AudioPlayer {
public:
    // Loading and starting give up after this long, so a dead audio server cannot hang a note.
    static constexpr std::chrono::milliseconds startTimeout{3000};

    QtAudioPlayer();
    ~QtAudioPlayer() override;

    QCoro::Task<void> setReleaseMode(ReleaseMode mode) override;
    QCoro::Task<void> play(const QString& filePath, double volume) override;
    QCoro::Task<void> setVolume(double volume) override;
    QCoro::Task<void> stop() override;
    bool isPlaying() const override;
    QCoro::Task<void> dispose() override;

private:
    QSoundEffect& effect();

    std::unique_ptr<QSoundEffect> m_effect;
    ReleaseMode m_mode = ReleaseMode::stop;
    bool m_disposed = false;
};

} // namespace reedwise
