#pragma once

#include "bendometer/pitch_detection.h"
#include "bendometer/pitch_result_stream.h"
#include "music/errors.h"
#include "services/microphone_recorder.h"

#include <QCoroTask>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace reedwise {

// Thrown by MicrophonePitchInput::start when microphone access is not granted.
class MicrophonePermissionDenied : public ReedwiseError {
public:
    MicrophonePermissionDenied();
};

// Owns the microphone for the pitch meter: cuts the recorder's PCM into frames, has each
// analysed on a background worker (dropping frames while one is analysed) and hands on one
// result per analysed frame. A generation counter makes late callbacks of an ended capture
// harmless.
class MicrophonePitchInput : public QObject {
    Q_OBJECT
public:
    using RecorderFactory = std::function<std::unique_ptr<MicrophoneRecorder>()>;
    using FrameDetector = std::function<std::optional<double>(const DetectionRequest&)>;

    // The recorder is created by the first start(). The detector runs on the worker; tests
    // pass their own to control its timing.
    explicit MicrophonePitchInput(RecorderFactory createRecorder,
                                  FrameDetector detector = detectFrame, QObject* parent = nullptr);
    // Joins the worker.
    ~MicrophonePitchInput() override;

    // Completes with the results of the new capture; the stream is empty (already closed)
    // when a stop() or another start() overtook this one. Throws MicrophonePermissionDenied or
    // whatever the recorder throws.
    // Virtual so that tests of the engine can feed results directly.
    virtual QCoro::Task<std::shared_ptr<PitchResultStream>> start();
    virtual QCoro::Task<void> stop();
    // Ends any capture, clears the configuration callback, releases the recorder and joins
    // the worker.
    virtual QCoro::Task<void> dispose();

    int generation() const { return m_generation; }
    MicrophoneRecorder* recorder() const { return m_recorder.get(); }
    const std::shared_ptr<PitchResultStream>& results() const { return m_results; }
    // Blocks until no detection runs on the worker.
    void waitForWorker();

signals:
    // A detection came back from the worker; delivered is false when it was discarded
    // (an ended capture or a changed rate).
    void frameAnalysed(bool delivered);

private:
    struct Capture;

    void handleChunk(const std::shared_ptr<Capture>& capture, const QByteArray& chunk);
    void handleConfiguration(const std::shared_ptr<Capture>& capture,
                             const MicrophoneConfiguration& configuration);
    void analyse(const std::shared_ptr<Capture>& capture, QByteArray frame);
    void disconnectPcm();

    RecorderFactory m_createRecorder;
    FrameDetector m_detector;
    std::unique_ptr<MicrophoneRecorder> m_recorder;
    QList<QMetaObject::Connection> m_pcmSubscription;
    std::shared_ptr<PitchResultStream> m_results;
    int m_generation = 0;
    int m_streamStart = 0; // generation of the start() that last asked for a stream
    QThreadPool m_pool;
};

} // namespace reedwise
