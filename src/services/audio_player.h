#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace reedwise {

// What a player does when its source ends.
enum class ReleaseMode {
    loop, // repeat the source seamlessly until stopped
    stop, // play it once
};

// A place on an output's sample clock: a frame count of its stream.
using SampleTime = std::int64_t;

// One platform audio output that plays WAV files. Every operation fails by
// throwing OperationError; none of them may hang when there is no audio
// device or server.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    virtual QCoro::Task<void> setReleaseMode(ReleaseMode mode) = 0;
    // Sets the volume (0..1), takes the file as the source and starts it.
    // Completes once the source is loaded and playback has started.
    virtual QCoro::Task<void> play(const QString& filePath, double volume) = 0;
    // Applies to the sounding note at once.
    virtual QCoro::Task<void> setVolume(double volume) = 0;
    // Ends the sound at once.
    virtual QCoro::Task<void> stop() = 0;
    virtual bool isPlaying() const = 0;
    // Releases the output; the player is not used afterwards.
    virtual QCoro::Task<void> dispose() = 0;

    // An output that mixes on a sample clock of its own overrides the rest: it fades, hands
    // one note over to the next and starts notes at given frames itself, sample-exactly.
    // The defaults are those of an output without such a clock.

    // Frames per second of the clock; 0 when the output has none.
    virtual int sampleRate() const { return 0; }
    // Like play, but the note starts at frame `at` (at once when that has passed) and the
    // sounding note is faded out so that it has ended there.
    virtual QCoro::Task<void> playAt(const QString& filePath, double volume, SampleTime at) {
        (void)at;
        return play(filePath, volume);
    }
    // Fades the sounding note out in `steps` equal steps of `step` each, from (steps - 1) / steps
    // of its volume to 0, and stops it; completes when the fade has been played.
    virtual QCoro::Task<void> fadeOut(int steps, std::chrono::milliseconds step) {
        (void)steps;
        (void)step;
        return stop();
    }
    // Where on the clock the newest note started (or starts); none without a clock.
    virtual std::optional<SampleTime> lastStart() const { return std::nullopt; }
};

} // namespace reedwise
