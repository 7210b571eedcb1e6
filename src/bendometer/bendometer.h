#pragma once

#include "async/timer_source.h"
#include "bendometer/microphone_pitch_input.h"
#include "bendometer/pitch_detection.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <memory>
#include <optional>

namespace reedwise {

enum class BendometerState { idle, starting, listening, stopping, disposed };

// The pitch meter: starts and stops the microphone, smooths the detected frequencies into a
// reading under an adjustable A4, pauses while the program plays a note itself, measures A4
// from a played C and keeps one error message (stored in Russian). Emits changed() on every
// change; everything runs on the UI thread.
class Bendometer : public QObject {
    Q_OBJECT
public:
    static const QString accessRefusedMessage;
    static const QString startFailedMessage;
    static const QString captureErrorMessage;
    static const QString releaseFailedMessage;
    static constexpr std::chrono::milliseconds holdTime{350};

    // A null timer source means QTimer.
    explicit Bendometer(std::unique_ptr<MicrophonePitchInput> input,
                        std::shared_ptr<TimerSource> timers = nullptr, QObject* parent = nullptr);
    // Disposes the engine if that has not happened yet.
    ~Bendometer() override;

    // Does nothing while busy, listening or disposed. Throws only when stopping the input
    // after a failed start fails as well.
    QCoro::Task<void> start();
    // Never throws; a failure to release sets the release-failed message.
    QCoro::Task<void> stop();
    // Afterwards the engine notifies nobody and accepts no results.
    void dispose();

    void setReferencePlaying(bool playing);
    // Ignored outside 45..4000 Hz or when not finite.
    void setA4Frequency(double value);

    // Completes with the A4 (Hz) under which three agreeing played Cs are in tune, or with
    // none when cancelled. Callers share one calibration while it runs.
    QFuture<std::optional<double>> measureA4FromC();
    void cancelCalibration();
    bool calibrating() const { return m_calibrationRequest != nullptr; }

    // Readable state.
    const std::optional<DetectedPitch>& reading() const { return m_reading; }
    std::optional<double> cents() const;
    std::optional<Pitch> pitch() const;
    double a4Frequency() const { return m_a4Frequency; }
    // The current message in Russian; empty when there is none.
    const QString& error() const { return m_error; }
    bool listening() const { return m_listening; }
    bool busy() const { return m_busy; }
    bool referencePlaying() const { return m_referencePlaying; }
    bool disposed() const { return m_disposed; }
    BendometerState state() const;

    MicrophonePitchInput& input() { return *m_input; }

signals:
    void changed();

private:
    void notify();
    void handleResult(int generation, std::optional<double> value);
    void handleStreamError(int generation);
    void handleStreamEnd(int generation);
    void startHoldTimer(int generation);
    void clearHistory();
    void cancelSubscription();
    void subscribe(const std::shared_ptr<PitchResultStream>& stream, int generation);
    void sampleCalibration(double frequency);
    void finishCalibration(std::optional<double> value);

    // Shared with a dispose still under way, so that it may outlive the engine.
    std::shared_ptr<MicrophonePitchInput> m_input;
    std::shared_ptr<TimerSource> m_timers;
    std::shared_ptr<PitchResultStream> m_results;
    // Kept until the next capture: a stream may end while it is still emitting.
    std::shared_ptr<PitchResultStream> m_retiredResults;
    QList<QMetaObject::Connection> m_resultsSubscription;
    QList<double> m_recentFrequencies;
    QList<double> m_calibrationSamples;
    std::unique_ptr<QPromise<std::optional<double>>> m_calibrationRequest;
    QFuture<std::optional<double>> m_calibrationFuture;
    std::unique_ptr<TimerSource::Handle> m_holdTimer;
    bool m_listening = false;
    bool m_busy = false;
    bool m_stopping = false;
    QString m_error;
    std::optional<DetectedPitch> m_reading;
    int m_generation = 0;
    bool m_disposed = false;
    bool m_referencePlaying = false;
    double m_a4Frequency = 440.0;
};

} // namespace reedwise
