#pragma once

#include "music/theory.h"
#include "services/audio_player.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace reedwise {

class HarmonicaSamples;
class WaveSources;

// The note player: one harmonica note at a time, short or sustained, with the
// sounding note faded out before the next starts. Requests run as a serial
// chain of tasks; each carries a generation so an overtaken request ends silently.
class HarmonicaAudio {
public:
    using PlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;
    // Waits the pause between two fade-out steps (1 ms); replaceable for tests.
    using Pause = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    static constexpr int maxCachedTones = 48;
    static constexpr int fadeSteps = 20;

    // The parts a test may replace; empty members take the real ones.
    struct Parts {
        std::unique_ptr<HarmonicaSamples> samples;
        std::unique_ptr<WaveSources> sources;
        Pause pause;
    };

    explicit HarmonicaAudio(PlayerFactory createPlayer);
    HarmonicaAudio(PlayerFactory createPlayer, Parts parts);
    // Without a prior dispose: silences at once and leaves pending tasks to end early.
    ~HarmonicaAudio();
    HarmonicaAudio(const HarmonicaAudio&) = delete;
    HarmonicaAudio& operator=(const HarmonicaAudio&) = delete;

    // Starts the note (volume clamped to 0..1), replacing any sounding note.
    // Completes when the platform player has accepted it, or at once when
    // overtaken or disposed. Throws when the tone or a platform call fails.
    // With `at`, on an output with a sample clock, the note starts at that frame of the clock
    // (at once when it has passed) and the sounding note has faded out by then.
    QCoro::Task<void> play(Pitch pitch, bool sustain, double volume,
                           std::optional<SampleTime> at = std::nullopt);
    // Makes a tone's WAV and its file ahead of a play that may follow (the sustained note of a
    // press that is still held), so that the play has only the platform's start left.
    // Sounds nothing and overtakes nothing; failures are left to that play.
    QCoro::Task<void> prepare(Pitch pitch, bool sustain);
    // Fades out and stops whatever sounds; overtakes every play not yet started.
    QCoro::Task<void> stop();
    // Stops all sound, releases the player and deletes the temporary files.
    QCoro::Task<void> dispose();

    // The output's sample clock, once the player exists and has one: its rate (0 without),
    // and where the newest note started on it.
    int sampleRate() const;
    std::optional<SampleTime> lastStart() const;

    // "60-false", "60-true": names the cache entry and the file of a tone.
    static QString toneKey(Pitch pitch, bool sustain);

    // Observers for the tests.
    int generation() const;
    bool isDisposed() const;
    QStringList cachedToneKeys() const; // oldest first
    QString temporaryDirectory() const; // empty until made

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace reedwise
