#include "bendometer/bendometer.h"

#include <QPointer>

#include <algorithm>

namespace reedwise {

namespace {

constexpr int historySize = 3;
constexpr int calibrationCount = 3;
constexpr double calibrationAgreement = 1.0029; // about 5 cents
constexpr double calibrationReference = 440.0;

QCoro::Task<void> disposeInput(std::shared_ptr<MicrophonePitchInput> input) {
    try {
        co_await input->dispose();
    } catch (...) {
        // The engine is gone; there is nobody left to tell.
    }
}

QCoro::Task<void> runDetached(QCoro::Task<void> task) {
    co_await task;
}

} // namespace

// Source texts: the panel shows them in the interface language.
const QString Bendometer::accessRefusedMessage = QStringLiteral(QT_TRANSLATE_NOOP(
    "Reedwise", "Microphone access denied. Allow it in the app settings and try again."));
const QString Bendometer::startFailedMessage = QStringLiteral(QT_TRANSLATE_NOOP(
    "Reedwise", "Could not start the microphone. Check permissions and your input device."));
const QString Bendometer::captureErrorMessage = QStringLiteral(
    QT_TRANSLATE_NOOP("Reedwise", "Could not capture microphone audio. Try turning it on again."));
const QString Bendometer::releaseFailedMessage =
    QStringLiteral(QT_TRANSLATE_NOOP("Reedwise", "Could not release the microphone. Try again."));

Bendometer::Bendometer(std::unique_ptr<MicrophonePitchInput> input,
                       std::shared_ptr<TimerSource> timers, QObject* parent)
    : QObject(parent)
    , m_input(std::move(input))
    , m_timers(timers ? std::move(timers) : TimerSource::qt()) {}

Bendometer::~Bendometer() {
    dispose();
}

BendometerState Bendometer::state() const {
    if (m_disposed)
        return BendometerState::disposed;
    if (m_listening)
        return BendometerState::listening;
    if (m_busy)
        return m_stopping ? BendometerState::stopping : BendometerState::starting;
    return BendometerState::idle;
}

std::optional<double> Bendometer::cents() const {
    if (!m_reading)
        return std::nullopt;
    return m_reading->centsFrom(m_reading->nearest());
}

std::optional<Pitch> Bendometer::pitch() const {
    if (!m_reading)
        return std::nullopt;
    return m_reading->nearest();
}

void Bendometer::notify() {
    if (!m_disposed)
        emit changed();
}

void Bendometer::clearHistory() {
    m_recentFrequencies.clear();
    m_calibrationSamples.clear();
}

QCoro::Task<void> Bendometer::start() {
    if (m_busy || m_listening || m_disposed)
        co_return;
    const int g = ++m_generation;
    m_busy = true;
    m_stopping = false;
    m_error.clear();
    notify();

    QPointer<Bendometer> self(this);
    const std::shared_ptr<MicrophonePitchInput> input = m_input;
    std::shared_ptr<PitchResultStream> stream;
    bool failed = false;
    bool denied = false;
    try {
        stream = co_await input->start();
    } catch (const MicrophonePermissionDenied&) {
        failed = true;
        denied = true;
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;

    std::exception_ptr stopFailure;
    if (failed) {
        // Only while this start is still the latest: otherwise a stop() has already stopped
        // the input, and stopping it again would end the capture of a later start.
        if (!m_disposed && m_generation == g) {
            m_error = denied ? accessRefusedMessage : startFailedMessage;
            try {
                co_await input->stop();
            } catch (...) {
                stopFailure = std::current_exception();
            }
            if (!self)
                co_return;
        }
    } else if (!m_disposed && m_generation == g) {
        m_listening = true;
        subscribe(stream, g);
    }

    if (!m_disposed && m_generation == g) {
        m_busy = false;
        notify();
    }
    if (stopFailure)
        std::rethrow_exception(stopFailure);
}

void Bendometer::subscribe(const std::shared_ptr<PitchResultStream>& stream, int g) {
    m_retiredResults.reset();
    m_results = stream;
    m_resultsSubscription << connect(
                                 stream.get(), &PitchResultStream::resultReceived, this,
                                 [this, g](std::optional<double> value) { handleResult(g, value); })
                          << connect(stream.get(), &PitchResultStream::errorReceived, this,
                                     [this, g](const QString&) { handleStreamError(g); })
                          << connect(stream.get(), &PitchResultStream::closed, this,
                                     [this, g] { handleStreamEnd(g); });
    // A capture overtaken while starting hands back a stream that has ended already.
    if (stream->isClosed())
        handleStreamEnd(g);
}

void Bendometer::cancelSubscription() {
    for (const auto& connection : std::as_const(m_resultsSubscription))
        disconnect(connection);
    m_resultsSubscription.clear();
    if (m_results)
        m_retiredResults = std::move(m_results);
    m_results.reset();
}

void Bendometer::handleResult(int g, std::optional<double> value) {
    if (m_disposed || m_generation != g || m_referencePlaying)
        return;
    if (!value || !isDetectableFrequency(*value)) {
        clearHistory();
        m_reading.reset();
    } else {
        const double f = *value;
        sampleCalibration(f);
        const DetectedPitch candidate(f, m_a4Frequency);
        if (m_reading && candidate.nearest() != m_reading->nearest())
            m_recentFrequencies.clear();
        m_recentFrequencies.append(f);
        while (m_recentFrequencies.size() > historySize)
            m_recentFrequencies.removeFirst();
        QList<double> sorted = m_recentFrequencies;
        std::sort(sorted.begin(), sorted.end());
        m_reading = DetectedPitch(sorted.at(sorted.size() / 2), m_a4Frequency);
    }
    m_holdTimer.reset();
    if (m_reading)
        startHoldTimer(g);
    notify();
}

void Bendometer::startHoldTimer(int g) {
    m_holdTimer = m_timers->startOneShot(holdTime, [this, g] {
        if (m_disposed || m_generation != g)
            return;
        m_reading.reset();
        clearHistory();
        notify();
    });
}

void Bendometer::handleStreamError(int g) {
    if (m_disposed || m_generation != g)
        return;
    m_error = captureErrorMessage;
    runDetached(stop());
}

void Bendometer::handleStreamEnd(int g) {
    if (m_disposed || m_generation != g)
        return;
    runDetached(stop());
}

QCoro::Task<void> Bendometer::stop() {
    const int h = ++m_generation;
    m_listening = false;
    m_busy = true;
    m_stopping = true;
    m_reading.reset();
    m_holdTimer.reset();
    clearHistory();
    notify();

    QPointer<Bendometer> self(this);
    const std::shared_ptr<MicrophonePitchInput> input = m_input;
    cancelSubscription();
    bool failed = false;
    // After dispose the input is being released already.
    if (!m_disposed) {
        try {
            co_await input->stop();
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return;
    }
    if (failed && m_error.isEmpty())
        m_error = releaseFailedMessage;
    if (!m_disposed && m_generation == h) {
        m_busy = false;
        m_stopping = false;
        notify();
    }
}

void Bendometer::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    ++m_generation;
    m_holdTimer.reset();
    cancelCalibration();
    cancelSubscription();
    disposeInput(m_input);
    disconnect(this, &Bendometer::changed, nullptr, nullptr);
}

void Bendometer::setReferencePlaying(bool playing) {
    if (playing == m_referencePlaying)
        return;
    m_referencePlaying = playing;
    m_holdTimer.reset();
    clearHistory();
    m_reading.reset();
    notify();
}

void Bendometer::setA4Frequency(double value) {
    if (!isDetectableFrequency(value) || value == m_a4Frequency)
        return;
    m_a4Frequency = value;
    m_recentFrequencies.clear();
    if (m_reading)
        m_reading = DetectedPitch(m_reading->frequency(), value);
    notify();
}

QFuture<std::optional<double>> Bendometer::measureA4FromC() {
    // A disposed engine hears nothing more: a calibration asked of it would wait for ever.
    if (m_disposed)
        return QtFuture::makeReadyFuture(std::optional<double>());
    if (!m_calibrationRequest) {
        m_calibrationRequest = std::make_unique<QPromise<std::optional<double>>>();
        m_calibrationRequest->start();
        m_calibrationFuture = m_calibrationRequest->future();
    }
    return m_calibrationFuture;
}

void Bendometer::cancelCalibration() {
    finishCalibration(std::nullopt);
}

void Bendometer::finishCalibration(std::optional<double> value) {
    if (m_calibrationRequest) {
        const auto request = std::move(m_calibrationRequest);
        request->addResult(value);
        request->finish();
    }
    m_calibrationSamples.clear();
}

void Bendometer::sampleCalibration(double f) {
    if (!m_calibrationRequest)
        return;
    const Pitch c = DetectedPitch(f, calibrationReference).nearest();
    if (c.midi() % 12 != 0) {
        m_calibrationSamples.clear();
        return;
    }
    const double a = f * calibrationReference / c.frequency();
    const bool disagrees =
        std::any_of(m_calibrationSamples.cbegin(), m_calibrationSamples.cend(), [a](double s) {
            return s > a * calibrationAgreement || a > s * calibrationAgreement;
        });
    if (disagrees)
        m_calibrationSamples.clear();
    m_calibrationSamples.append(a);
    if (m_calibrationSamples.size() == calibrationCount) {
        QList<double> sorted = m_calibrationSamples;
        std::sort(sorted.begin(), sorted.end());
        finishCalibration(sorted.at(1));
    }
}

} // namespace reedwise
