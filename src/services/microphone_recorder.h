#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

namespace reedwise {

enum class MicrophoneEncoding { pcm16bits };

// What the recorder does when the system interrupts audio or changes the route.
enum class MicrophoneInterruptionMode { pause, resume, stop };

// A stream configuration: what the input asks for, and what the recorder reports as in effect.
struct MicrophoneConfiguration {
    MicrophoneEncoding encoding = MicrophoneEncoding::pcm16bits; // signed, little-endian
    int sampleRate = 24000;
    int channels = 1;
    int bitRate = 128000; // not used by raw PCM
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;
    MicrophoneInterruptionMode onInterruption = MicrophoneInterruptionMode::pause;
    MicrophoneInterruptionMode onRouteChange = MicrophoneInterruptionMode::pause;
    int streamBufferSize = 4096; // in the recorder's own unit

    bool operator==(const MicrophoneConfiguration&) const = default;
};

// The platform microphone. One object serves every capture until release().
// The byte stream of a running capture is the pcmReceived signal; streamFailed and
// streamEnded end it. Every operation runs on the UI thread and fails by throwing
// OperationError.
class MicrophoneRecorder : public QObject {
    Q_OBJECT
public:
    using ConfigurationCallback = std::function<void(const MicrophoneConfiguration&)>;

    explicit MicrophoneRecorder(QObject* parent = nullptr);
    ~MicrophoneRecorder() override;

    // Whether microphone access is granted; may ask the user.
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Receives the configuration in effect whenever the recorder knows it; an empty
    // callback clears it.
    virtual QCoro::Task<void> setConfigurationCallback(ConfigurationCallback callback) = 0;
    QCoro::Task<void> clearConfigurationCallback();
    // Opens the device; PCM chunks (mono signed 16-bit little-endian) follow as pcmReceived.
    virtual QCoro::Task<void> startStream(MicrophoneConfiguration configuration) = 0;
    // Ends the stream, if any. Harmless when nothing runs.
    virtual QCoro::Task<void> stop() = 0;
    // Frees the device for good; the object is not used afterwards.
    virtual QCoro::Task<void> release() = 0;

signals:
    void pcmReceived(const QByteArray& chunk);
    // An error on the running stream; the stream is not usable afterwards.
    void streamFailed(const QString& message);
    // The stream ended by itself (for example the device went away).
    void streamEnded();
};

} // namespace reedwise
