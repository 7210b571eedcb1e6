#pragma once

#include "services/audio_player.h"

#include <QUrl>

#include <chrono>
#include <memory>

class QAudioDevice;
class QSoundEffect;
class QTemporaryDir;

namespace reedwise {

// The note player's output on QSoundEffect: it holds the whole WAV in memory and
// repeats it sample-exactly when looping.
//
// A sound played once is given a trailing stretch of silence: when QSoundEffect reaches
// the end of its data it stops its output at once, which throws away the last ~0.1 s
// still queued in the sound server, so the note's own fade-out would never be heard
// and it would end with a click. The padded copies live in a private temporary folder
// that goes with the player.
class QtAudioPlayer final : public AudioPlayer {
public:
    // Loading and starting give up after this long, so a dead audio server cannot hang a note.
    static constexpr std::chrono::milliseconds startTimeout{3000};
    // Longer than the sound server's queue.
    static constexpr int trailingSilenceMs = 250;

    QtAudioPlayer();
    ~QtAudioPlayer() override;

    QCoro::Task<void> setReleaseMode(ReleaseMode mode) override;
    QCoro::Task<void> play(const QString& filePath, double volume) override;
    QCoro::Task<void> setVolume(double volume) override;
    QCoro::Task<void> stop() override;
    bool isPlaying() const override;
    QCoro::Task<void> dispose() override;

private:
    // The effect on `device`; a new one when the device differs from the current effect's.
    QSoundEffect& effectOn(const QAudioDevice& device);
    // The file with trailing silence, or the file itself when no copy can be made.
    QString onceSource(const QString& filePath);

    std::unique_ptr<QSoundEffect> m_effect;
    QByteArray m_effectDevice; // id of the output the effect was made for
    std::unique_ptr<QTemporaryDir> m_paddedFiles;
    ReleaseMode m_mode = ReleaseMode::stop;
    bool m_disposed = false;
};

} // namespace reedwise
