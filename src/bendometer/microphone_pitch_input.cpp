#include "bendometer/microphone_pitch_input.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace reedwise {

MicrophonePermissionDenied::MicrophonePermissionDenied()
    : ReedwiseError(QStringLiteral("Microphone access denied.")) {}

// Values of one capture, held by that capture's callbacks only.
struct MicrophonePitchInput::Capture {
    int generation = 0;
    int streamRate = 24000;
    int configEpoch = 0;
    QByteArray pending;
    bool detecting = false;
    std::shared_ptr<PitchResultStream> output;
};

MicrophonePitchInput::MicrophonePitchInput(RecorderFactory createRecorder, FrameDetector detector,
                                           QObject* parent)
    : QObject(parent)
    , m_createRecorder(std::move(createRecorder))
    , m_detector(std::move(detector)) {
    // One frame per capture is in flight; a second thread lets a new capture start
    // analysing while a leftover detection of the previous one finishes.
    m_pool.setMaxThreadCount(2);
}

MicrophonePitchInput::~MicrophonePitchInput() {
    disconnectPcm();
    m_pool.waitForDone();
}

void MicrophonePitchInput::waitForWorker() {
    m_pool.waitForDone();
}

void MicrophonePitchInput::disconnectPcm() {
    for (const auto& connection : std::as_const(m_pcmSubscription))
        disconnect(connection);
    m_pcmSubscription.clear();
}

QCoro::Task<std::shared_ptr<PitchResultStream>> MicrophonePitchInput::start() {
    const int s = ++m_generation;
    QPointer<MicrophonePitchInput> self(this);
    if (!m_recorder) {
        if (!m_createRecorder)
            throw OperationError(QStringLiteral("No microphone on this platform."));
        m_recorder = m_createRecorder();
        if (!m_recorder)
            throw OperationError(QStringLiteral("No microphone on this platform."));
    }

    const bool granted = co_await m_recorder->hasPermission();
    if (!self)
        co_return PitchResultStream::empty();
    if (!granted)
        throw MicrophonePermissionDenied();
    if (m_generation != s)
        co_return PitchResultStream::empty();

    auto capture = std::make_shared<Capture>();
    capture->generation = s;
    std::weak_ptr<Capture> weakCapture = capture;
    // Named, not a temporary inside co_await: g++ 12 mishandles the lifetime of those.
    MicrophoneRecorder::ConfigurationCallback onConfiguration =
        [self, weakCapture](const MicrophoneConfiguration& configuration) {
            const auto capture = weakCapture.lock();
            if (self && capture)
                self->handleConfiguration(capture, configuration);
        };
    co_await m_recorder->setConfigurationCallback(std::move(onConfiguration));
    if (!self || m_generation != s)
        co_return PitchResultStream::empty();

    const MicrophoneConfiguration requested;
    m_streamStart = s;
    co_await m_recorder->startStream(requested);
    if (!self)
        co_return PitchResultStream::empty();
    if (m_generation != s) {
        // Stop the stream this start opened, unless a later start has asked for its own
        // stream since: stopping then would end that capture. A later start that has not got
        // that far yet starts the stream afresh.
        if (m_streamStart == s)
            co_await m_recorder->stop();
        co_return PitchResultStream::empty();
    }

    capture->output = std::make_shared<PitchResultStream>();
    m_results = capture->output;
    // The callbacks hold the capture; the configuration callback only a weak reference, so
    // the capture ends with its subscription.
    MicrophoneRecorder* recorder = m_recorder.get();
    m_pcmSubscription
        << connect(recorder, &MicrophoneRecorder::pcmReceived, this,
                   [this, capture](const QByteArray& chunk) { handleChunk(capture, chunk); })
        << connect(recorder, &MicrophoneRecorder::streamFailed, this,
                   [capture](const QString& message) { capture->output->addError(message); })
        << connect(recorder, &MicrophoneRecorder::streamEnded, this,
                   [capture] { capture->output->close(); });
    std::shared_ptr<PitchResultStream> output = capture->output;
    co_return output;
}

void MicrophonePitchInput::handleConfiguration(const std::shared_ptr<Capture>& capture,
                                               const MicrophoneConfiguration& configuration) {
    if (m_generation != capture->generation)
        return;
    const int rate = configuration.sampleRate;
    if (rate > 0 && rate != capture->streamRate) {
        capture->streamRate = rate;
        ++capture->configEpoch;
        capture->pending.clear();
    }
}

void MicrophonePitchInput::handleChunk(const std::shared_ptr<Capture>& capture,
                                       const QByteArray& chunk) {
    const qsizetype frameBytes = 2 * qsizetype(frameSampleCount(capture->streamRate));
    capture->pending.append(chunk);
    qsizetype offset = 0;
    while (capture->pending.size() - offset >= frameBytes) {
        QByteArray frame = capture->pending.mid(offset, frameBytes);
        offset += frameBytes;
        if (capture->detecting)
            continue;
        analyse(capture, std::move(frame));
    }
    capture->pending.remove(0, offset);
}

void MicrophonePitchInput::analyse(const std::shared_ptr<Capture>& capture, QByteArray frame) {
    capture->detecting = true;
    const int epoch = capture->configEpoch;
    DetectionRequest request{std::move(frame), capture->streamRate};
    auto* watcher = new QFutureWatcher<std::optional<double>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, capture, epoch] {
        watcher->deleteLater();
        bool delivered = false;
        try {
            const std::optional<double> result = watcher->result();
            if (m_generation == capture->generation && capture->configEpoch == epoch &&
                !capture->output->isClosed()) {
                capture->output->add(result);
                delivered = true;
            }
        } catch (const std::exception& failure) {
            capture->output->addError(QString::fromUtf8(failure.what()));
        } catch (...) {
            capture->output->addError(QStringLiteral("Sound analysis failed."));
        }
        capture->detecting = false;
        emit frameAnalysed(delivered);
    });
    // The worker gets its own copy of the request and the detector, and returns a number.
    watcher->setFuture(QtConcurrent::run(&m_pool, m_detector, std::move(request)));
}

QCoro::Task<void> MicrophonePitchInput::stop() {
    ++m_generation;
    QPointer<MicrophonePitchInput> self(this);
    disconnectPcm();
    // A failure to stop reaches the caller, which reports it.
    if (m_recorder) {
        co_await m_recorder->stop();
        if (!self)
            co_return;
    }
    if (m_results) {
        const auto results = std::move(m_results);
        m_results.reset();
        results->close();
    }
}

QCoro::Task<void> MicrophonePitchInput::dispose() {
    QPointer<MicrophonePitchInput> self(this);
    co_await stop();
    if (!self)
        co_return;
    if (m_recorder) {
        co_await m_recorder->clearConfigurationCallback();
        if (!self)
            co_return;
        co_await m_recorder->release();
        if (!self)
            co_return;
    }
    m_pool.waitForDone();
}

} // namespace reedwise
