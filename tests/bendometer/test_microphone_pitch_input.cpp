/*
 * Feeds PCM bytes through a fake recorder into the real MicrophonePitchInput and watches which
 * frames reach the detector and which results come out. Detection runs on a worker thread;
 * RecordingDetector notes each request there and can hold it at a gate, so that a test can change
 * the rate, stop or dispose in the middle of a detection. The fake recorder logs its calls and can
 * hold or fail its answers, which makes overlapping starts and stops repeatable. The recorder is
 * created by the first start, so tests that prepare its behaviour first run a start and a stop.
 */
#include "bendometer/microphone_pitch_input.h"
#include "fake_microphone_recorder.h"
#include "pcm_signals.h"
#include "support/wait_task.h"

#include <QCoroTask>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

using namespace reedwise;
using namespace reedwise::test;

namespace {

// Runs the real detector on the worker, records each request, and optionally holds each
// detection until the test lets it go.
struct RecordingDetector {
    // Guards requests, which the worker appends to while the test thread reads it.
    QMutex mutex;
    QList<DetectionRequest> requests;
    // Starts without permits, so a gated detection blocks until the test releases one.
    QSemaphore gate;
    // Set it before sending the frame it is meant for: each detection looks at it once, when it
    // begins.
    bool gated = false;
    // Counted on the worker and read on the test thread, hence atomic.
    std::atomic<int> finished = 0;

    // The returned function keeps a pointer to this object, which therefore has to outlive the
    // worker.
    MicrophonePitchInput::FrameDetector function() {
        return [this](const DetectionRequest& request) {
            {
                // The lock ends with this block, before the gate. Held any longer, it would block
                // count() for as long as the detection waits, and the test could never get to the
                // release.
                QMutexLocker lock(&mutex);
                requests << request;
            }
            if (gated)
                gate.acquire();
            const auto result = detectFrame(request);
            ++finished;
            return result;
        };
    }
    qsizetype count() {
        QMutexLocker lock(&mutex);
        return requests.size();
    }
    // Returns a copy, which stays valid once the lock is gone.
    DetectionRequest at(qsizetype i) {
        QMutexLocker lock(&mutex);
        return requests.at(i);
    }
};

// Two bytes to a sample: 2048 samples make 4096 bytes, exactly one frame at 24000 Hz.
QByteArray toneBytes(int rate, int samples) {
    return toPcm(sine(440, rate, samples, 0.5));
}

} // namespace

class TestMicrophonePitchInput : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void requestsTheConfiguration();
    void cutsFramesAndDropsWhileDetecting();
    void smallChunksAccumulate();
    void frameWithoutPitchGivesNone();
    void rateChangeDiscardsResultInFlight();
    void unchangedOrZeroRateChangesNothing();
    void stopWhileWaiting_data();
    void stopWhileWaiting();
    void overtakenStartLeavesTheNextCaptureAlone();
    void overtakenStartStopsItsStreamWhenNoLaterOneOpened();
    void streamEndsByItself();
    void streamErrorReachesResults();
    void permissionDenied();
    void recorderFailureOnStartPropagates();
    void stopFailurePropagates();
    void lateResultOfEndedCaptureIsDiscarded();
    void recorderOutlivesCapturesUntilDispose();
    void disposeJoinsTheWorker();

private:
    std::shared_ptr<PitchResultStream> startCapture();

    // Deleted by hand in cleanup, because it may go only after the worker has been joined.
    RecordingDetector* m_detector = nullptr;
    // Owned by the input. Null until the first start runs the factory.
    FakeMicrophoneRecorder* m_recorder = nullptr;
    int m_created = 0;
    std::unique_ptr<MicrophonePitchInput> m_input;
};

void TestMicrophonePitchInput::init() {
    m_detector = new RecordingDetector;
    m_recorder = nullptr;
    m_created = 0;
    m_input = std::make_unique<MicrophonePitchInput>(
        [this] {
            ++m_created;
            auto recorder = std::make_unique<FakeMicrophoneRecorder>();
            m_recorder = recorder.get();
            return recorder;
        },
        m_detector->function());
}

void TestMicrophonePitchInput::cleanup() {
    // Frees any detection still at the gate; otherwise joining the worker would never end. The
    // surplus permits do no harm, as the detector is deleted right after.
    m_detector->gate.release(1000);
    m_input.reset(); // joins the worker
    delete m_detector;
}

std::shared_ptr<PitchResultStream> TestMicrophonePitchInput::startCapture() {
    return waitTask(m_input->start());
}

void TestMicrophonePitchInput::requestsTheConfiguration() {
    const auto stream = startCapture();
    QVERIFY(!stream->isClosed());
    // Permission comes first, and the callback is in place before the recorder starts.
    QCOMPARE(m_recorder->calls, QStringList({"permission", "set callback", "start"}));
    const MicrophoneConfiguration& c = *m_recorder->requested;
    QCOMPARE(c.encoding, MicrophoneEncoding::pcm16bits);
    QCOMPARE(c.sampleRate, 24000);
    QCOMPARE(c.channels, 1);
    QCOMPARE(c.bitRate, 128000);
    QVERIFY(!c.autoGain && !c.echoCancel && !c.noiseSuppress);
    QCOMPARE(c.onInterruption, MicrophoneInterruptionMode::pause);
    QCOMPARE(c.onRouteChange, MicrophoneInterruptionMode::pause);
    // In bytes: 2048 samples of 16 bits, the same size as one frame at this rate.
    QCOMPARE(c.streamBufferSize, 4096);
}

void TestMicrophonePitchInput::cutsFramesAndDropsWhileDetecting() {
    const auto stream = startCapture();
    QSignalSpy results(stream.get(), &PitchResultStream::resultReceived);
    const QByteArray audio = toneBytes(24000, 8000);
    // 10000 bytes are two frames of 4096 and a rest of 1808.
    m_recorder->send(audio.left(10000));
    QVERIFY(results.wait());
    // Two frames were cut; the second came while the first was analysed and was dropped.
    QCOMPARE(m_detector->count(), 1);
    QCOMPARE(m_detector->at(0).pcm, audio.left(4096));
    QCOMPARE(m_detector->at(0).sampleRate, 24000);
    const auto f = results.at(0).at(0).value<std::optional<double>>();
    QVERIFY(f && std::abs(*f - 440) < 1);

    // 1808 bytes stay pending: 2288 more complete the next frame.
    m_recorder->send(audio.mid(10000, 2287));
    // 1808 + 2287 is 4095, one byte short of a frame, and this byte completes it. The cut also
    // falls in the middle of a sample, so bytes must be joined without regard to sample limits.
    m_recorder->send(audio.mid(12287, 1));
    QVERIFY(results.wait());
    QCOMPARE(m_detector->count(), 2);
    // Dropping the second frame loses bytes 4096 to 8191 and nothing more; the next frame begins
    // right behind them.
    QCOMPARE(m_detector->at(1).pcm, audio.mid(8192, 4096));
}

void TestMicrophonePitchInput::smallChunksAccumulate() {
    const auto stream = startCapture();
    QSignalSpy analysed(m_input.get(), &MicrophonePitchInput::frameAnalysed);
    const QByteArray audio = toneBytes(24000, 2500);
    // Four chunks make 4000 bytes, still 96 short of a frame. The fifth brings 5000, of which the
    // first 4096 are analysed.
    for (int i = 0; i < 4; ++i)
        m_recorder->send(audio.mid(i * 1000, 1000));
    QCOMPARE(m_detector->count(), 0);
    m_recorder->send(audio.mid(4000, 1000));
    QVERIFY(analysed.wait());
    QCOMPARE(m_detector->count(), 1);
    QCOMPARE(m_detector->at(0).pcm, audio.left(4096));
}

void TestMicrophonePitchInput::frameWithoutPitchGivesNone() {
    const auto stream = startCapture();
    QSignalSpy results(stream.get(), &PitchResultStream::resultReceived);
    m_recorder->send(QByteArray(4096, '\0'));
    QVERIFY(results.wait());
    // A frame without a pitch still gives a result, an empty one, so the receiver can tell it from
    // no frame at all.
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).at(0).value<std::optional<double>>(), std::nullopt);
}

void TestMicrophonePitchInput::rateChangeDiscardsResultInFlight() {
    const auto stream = startCapture();
    QSignalSpy results(stream.get(), &PitchResultStream::resultReceived);
    QSignalSpy analysed(m_input.get(), &MicrophonePitchInput::frameAnalysed);
    m_detector->gated = true;
    m_recorder->send(toneBytes(24000, 2048 + 500)); // one frame plus 1000 bytes pending
    // Wait until the worker has taken the frame, so that the rate really changes during the
    // detection.
    QTRY_COMPARE(m_detector->count(), 1);
    m_recorder->reportRate(48000);
    m_detector->gate.release();
    QVERIFY(analysed.wait());
    // The signal comes for a discarded frame too, with false, which gives the test something to
    // wait for before it checks that no result was delivered.
    QCOMPARE(analysed.at(0).at(0).toBool(), false);
    QCOMPARE(results.size(), 0);

    // The pending bytes went with the old rate; frames are now 8192 bytes.
    m_detector->gated = false;
    const QByteArray audio = toneBytes(48000, 4096);
    // One byte short of the new frame size. Had the 1000 old bytes been kept, a frame would
    // already have been cut here.
    m_recorder->send(audio.left(8191));
    QCOMPARE(m_detector->count(), 1);
    m_recorder->send(audio.mid(8191));
    QVERIFY(results.wait());
    QCOMPARE(m_detector->at(1).sampleRate, 48000);
    QCOMPARE(m_detector->at(1).pcm, audio);
    const auto f = results.at(0).at(0).value<std::optional<double>>();
    QVERIFY(f && std::abs(*f - 440) < 1);
}

void TestMicrophonePitchInput::unchangedOrZeroRateChangesNothing() {
    const auto stream = startCapture();
    QSignalSpy results(stream.get(), &PitchResultStream::resultReceived);
    const QByteArray audio = toneBytes(24000, 2048);
    m_recorder->send(audio.left(3000));
    // Neither report may touch the 3000 pending bytes: with the 1096 that follow they form the
    // frame compared below.
    m_recorder->reportRate(0);
    m_recorder->reportRate(24000);
    m_recorder->send(audio.mid(3000));
    QVERIFY(results.wait());
    QCOMPARE(m_detector->at(0).pcm, audio);
    QCOMPARE(m_detector->at(0).sampleRate, 24000);
}

void TestMicrophonePitchInput::stopWhileWaiting_data() {
    QTest::addColumn<bool>("holdPermission");
    QTest::addColumn<QStringList>("calls");
    // Stopped at this stage, the start must not go on to set the callback or open a stream.
    QTest::newRow("for permission") << true << QStringList({"permission", "stop"});
    // start stops the recorder it had started meanwhile
    QTest::newRow("for the stream")
        << false << QStringList({"permission", "set callback", "start", "stop", "stop"});
}

void TestMicrophonePitchInput::stopWhileWaiting() {
    QFETCH(bool, holdPermission);
    QFETCH(QStringList, calls);
    // The first start creates the recorder; then hold one of its answers.
    waitTask(m_input->start());
    waitTask(m_input->stop());
    m_recorder->calls.clear();
    m_recorder->holdPermission = holdPermission;
    m_recorder->holdStream = !holdPermission;
    auto starting = m_input->start();
    // stop completes while the start is still waiting for the held answer.
    waitTask(m_input->stop());
    m_recorder->releaseHeld();
    const auto stream = waitTask(std::move(starting));
    // An overtaken start does not throw; its caller gets a stream that is already closed.
    QVERIFY(stream->isClosed());
    QCOMPARE(m_recorder->calls, calls);
    QCOMPARE(m_input->results(), nullptr);
}

void TestMicrophonePitchInput::overtakenStartLeavesTheNextCaptureAlone() {
    waitTask(m_input->start());
    waitTask(m_input->stop());
    m_recorder->holdStream = true;
    auto first = m_input->start();
    waitTask(m_input->stop());
    m_recorder->holdStream = false;
    // The second capture opens on the same recorder while the first start still waits for its
    // stream.
    const auto second = startCapture();
    m_recorder->calls.clear();
    m_recorder->releaseHeld();
    QVERIFY(waitTask(std::move(first))->isClosed());
    // A stop from the first start would end the second capture, since both share one recorder.
    QCOMPARE(m_recorder->calls, QStringList());
    QSignalSpy results(second.get(), &PitchResultStream::resultReceived);
    m_recorder->send(toneBytes(24000, 2048));
    QVERIFY(results.wait());
}

// A later start that was itself stopped before it reached the recorder must not keep the
// overtaken start from closing the stream it opened.
void TestMicrophonePitchInput::overtakenStartStopsItsStreamWhenNoLaterOneOpened() {
    waitTask(m_input->start());
    waitTask(m_input->stop());
    m_recorder->holdStream = true;
    auto first = m_input->start();
    waitTask(m_input->stop());
    m_recorder->holdStream = false;
    // This holds the second start at the permission, so it never opens a stream.
    m_recorder->holdPermission = true;
    auto second = m_input->start();
    waitTask(m_input->stop());
    m_recorder->calls.clear();
    m_recorder->releaseHeld();
    QVERIFY(waitTask(std::move(first))->isClosed());
    QVERIFY(waitTask(std::move(second))->isClosed());
    // One stop, from the first start for the stream it opened; the second has nothing to close.
    QCOMPARE(m_recorder->calls, QStringList({"stop"}));
}

void TestMicrophonePitchInput::streamEndsByItself() {
    const auto stream = startCapture();
    QSignalSpy closed(stream.get(), &PitchResultStream::closed);
    m_recorder->end();
    // No waiting: the end is passed on within the recorder's call.
    QCOMPARE(closed.size(), 1);
    QVERIFY(stream->isClosed());
}

void TestMicrophonePitchInput::streamErrorReachesResults() {
    const auto stream = startCapture();
    QSignalSpy errors(stream.get(), &PitchResultStream::errorReceived);
    m_recorder->fail();
    QCOMPARE(errors.size(), 1);
    // An error alone does not close the stream. What to do about it is left to the receiver.
    QVERIFY(!stream->isClosed());
}

void TestMicrophonePitchInput::permissionDenied() {
    waitTask(m_input->start());
    waitTask(m_input->stop());
    m_recorder->calls.clear();
    m_recorder->granted = false;
    QVERIFY_THROWS_EXCEPTION(MicrophonePermissionDenied, waitTask(m_input->start()));
    // After a refusal the recorder is neither started nor stopped.
    QCOMPARE(m_recorder->calls, QStringList({"permission"}));
}

void TestMicrophonePitchInput::recorderFailureOnStartPropagates() {
    waitTask(m_input->start());
    waitTask(m_input->stop());
    m_recorder->failStart = true;
    QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(m_input->start()));
    m_recorder->failStart = false;
    // The request for permission can fail by itself, which is different from a refusal and keeps
    // its own exception type.
    m_recorder->failPermission = true;
    QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(m_input->start()));
}

void TestMicrophonePitchInput::stopFailurePropagates() {
    const auto stream = startCapture();
    m_recorder->failStop = true;
    QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(m_input->stop()));
}

void TestMicrophonePitchInput::lateResultOfEndedCaptureIsDiscarded() {
    const auto first = startCapture();
    QSignalSpy firstResults(first.get(), &PitchResultStream::resultReceived);
    QSignalSpy analysed(m_input.get(), &MicrophonePitchInput::frameAnalysed);
    m_detector->gated = true;
    m_recorder->send(toneBytes(24000, 2048));
    QTRY_COMPARE(m_detector->count(), 1);
    waitTask(m_input->stop());
    QVERIFY(first->isClosed());

    // A new capture does not wait for the leftover detection.
    const auto second = startCapture();
    QSignalSpy secondResults(second.get(), &PitchResultStream::resultReceived);
    m_recorder->send(toneBytes(24000, 2048));
    // The second request is taken while the first detection is still at the gate, so the two
    // overlap.
    QTRY_COMPARE(m_detector->count(), 2);
    // One permit for each detection. Which of them finishes first doesn't matter to the checks.
    m_detector->gate.release(2);
    QTRY_COMPARE(analysed.size(), 2);
    QCOMPARE(firstResults.size(), 0);
    // Both frames were analysed, but only the one belonging to the open capture is delivered.
    QCOMPARE(secondResults.size(), 1);
}

void TestMicrophonePitchInput::recorderOutlivesCapturesUntilDispose() {
    for (int i = 0; i < 3; ++i) {
        startCapture();
        waitTask(m_input->stop());
    }
    // Three captures share one recorder; the factory ran only for the first.
    QCOMPARE(m_created, 1);
    m_recorder->calls.clear();
    startCapture();
    waitTask(m_input->dispose());
    // dispose stops the recorder before it clears the callback and releases it.
    QCOMPARE(m_recorder->calls, QStringList({"permission", "set callback", "start", "stop",
                                             "clear callback", "release"}));
    QCOMPARE(m_input->results(), nullptr);
}

void TestMicrophonePitchInput::disposeJoinsTheWorker() {
    startCapture();
    m_detector->gated = true;
    m_recorder->send(toneBytes(24000, 2048));
    QTRY_COMPARE(m_detector->count(), 1);
    // Let the detection go only once dispose is (most likely) waiting for it; either way it
    // must have finished when dispose returns.
    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Released from a second thread, because dispose may block this one while it waits for the
        // worker.
        m_detector->gate.release();
    });
    waitTask(m_input->dispose());
    // The count goes up only after the detection, so 0 here would mean that dispose returned
    // without waiting.
    QCOMPARE(m_detector->finished.load(), 1);
    releaser.join();
}

QTEST_GUILESS_MAIN(TestMicrophonePitchInput)
#include "test_microphone_pitch_input.moc"
