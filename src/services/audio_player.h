#pragma once

#include <QCoroTask>
#include <QString>

namespace reedwise {

// What a player does when its source ends.
enum class ReleaseMode {
    loop, // repeat the source seamlessly until stopped
    stop, // play it once
};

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
};

} // namespace reedwise
