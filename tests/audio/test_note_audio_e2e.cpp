/*
 * Plays notes through the audio engine into a sink, records the sink's monitor and measures what
 * was heard: onset, length, level, pitch and sample-to-sample steps. One clock and one recorder
 * serve the whole run, while init builds a new HarmonicaAudio for each case and cleanup disposes
 * of it and lets the sound drain. Times are milliseconds on that shared clock, and the recorder
 * turns them into sample indices and back. Each test notes the time of its call, waits until
 * enough has been recorded, and only then analyses the samples. The bad-file cases skip
 * HarmonicaAudio and drive an EngineAudioPlayer directly.
 */
#include "audio/harmonica_samples.h"
#include "audio/note_audio.h"
#include "gate.h"
#include "monitor_recorder.h"
#include "music/errors.h"
#include "platform/audio_engine.h"
#include "platform/engine_audio_player.h"
#include "yin_pitch.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace reedwise;
using namespace reedwise::test;

// Real sound: the note player on QSoundEffect into the test sound server's null sink,
// recorded from the sink's monitor.
class TestNoteAudioE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void shortNoteHasPitchAndEnds();
    void sustainedNoteLoopsWithoutClickAndStops();
    void newNoteReplacesTheSoundingOne();
    void sameNoteTwiceSoundsBothTimes_data();
    void sameNoteTwiceSoundsBothTimes();
    void badSourceFails_data();
    void badSourceFails();

private:
    // Waits until the recording reaches the given time on the clock.
    void recordUntil(double ms) {
        // The check for an empty recording has to come first, since size() - 1 would wrap around.
        // The macro runs the event loop while it waits, and gives up after 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(!m_recorder->samples().empty() &&
                                     m_recorder->timeOf(m_recorder->size() - 1) >= ms,
                                 10000);
    }
    // The fraction is kept, since the limits below are as tight as 60 ms.
    double now() const { return m_clock.nsecsElapsed() / 1e6; }
    // 0.0 means that no pitch was found; callers that compare it with several notes check for f >
    // 0 first.
    double pitchNear(std::size_t index) const {
        const auto f = yinFrequency(m_recorder->samples(), MonitorRecorder::rate, index);
        return f ? *f : 0.0;
    }

    QElapsedTimer m_clock;
    std::unique_ptr<MonitorRecorder> m_recorder;
    std::unique_ptr<HarmonicaAudio> m_audio;
};

void TestNoteAudioE2e::initTestCase() {
    const QString sink = qEnvironmentVariable("REEDWISE_TEST_SINK");
    if (sink.isEmpty()) {
        // A skip in initTestCase makes Qt Test skip all the cases, so none of them runs without a
        // recorder.
        QSKIP("needs the test sound server (scripts/test.sh)");
    }
    // The clock must be running before the recorder is built on it, as both sides measure time
    // from this start.
    m_clock.start();
    m_recorder = std::make_unique<MonitorRecorder>(m_clock);
    QVERIFY(m_recorder->start(sink + ".monitor"));
    // Waits for the first samples, so the cases begin with a recording that is already running.
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->size() > 0, 10000);
}

void TestNoteAudioE2e::cleanupTestCase() {
    m_recorder.reset();
    // Qt's sample cache frees failed loads with deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestNoteAudioE2e::init() {
    // The engine is made once, in the lambda's capture, and shared by the players this factory
    // creates; the next case gets a new one.
    m_audio = std::make_unique<HarmonicaAudio>([engine = std::make_shared<AudioEngine>()] {
        return std::make_unique<EngineAudioPlayer>(engine);
    });
}

void TestNoteAudioE2e::cleanup() {
    const QString directory = m_audio->temporaryDirectory();
    waitTask(m_audio->dispose());
    // The path is empty when the case never played through m_audio, as in badSourceFails.
    QVERIFY(directory.isEmpty() || !QFileInfo::exists(directory));
    m_audio.reset();
    recordUntil(now() + 150); // let the last sound drain before the next case
}

void TestNoteAudioE2e::shortNoteHasPitchAndEnds() {
    const double called = now();
    waitTask(m_audio->play(Pitch(69), false, 1.0));
    recordUntil(called + 1500);
    const long onset = m_recorder->firstAudible(m_recorder->indexAt(called));
    // A negative index means that nothing was audible; this must be ruled out before the cast to
    // an unsigned type.
    QVERIFY(onset >= 0);
    const long end = m_recorder->lastAudible(std::size_t(onset), m_recorder->size());
    const double seconds = double(end - onset) / MonitorRecorder::rate;
    QVERIFY2(seconds <= 0.7, qPrintable(QStringLiteral("sounded %1 s").arg(seconds)));
    QVERIFY2(seconds >= 0.6, qPrintable(QStringLiteral("sounded only %1 s").arg(seconds)));
    // It ends on its own fade, not cut off at full level.
    const auto rms = [&](std::size_t from, std::size_t count) {
        double sum = 0;
        for (std::size_t k = from; k < from + count; ++k) {
            sum += m_recorder->samples()[k] * m_recorder->samples()[k];
        }
        return std::sqrt(sum / count);
    };
    // At 32 samples per ms this is the stretch from 200 to 300 ms after the onset, well inside a
    // note that lasts 0.6 to 0.7 s.
    const double steady = rms(std::size_t(onset) + 6400, 3200);
    const double last = rms(std::size_t(end) - 320, 320);
    // A note cut off at full level would have a last 10 ms about as loud as the steady part; the
    // fade must have brought it below a quarter.
    QVERIFY2(last < steady / 4,
             qPrintable(QStringLiteral("last 10 ms at %1 of the steady level").arg(last / steady)));
    // Taken 100 ms after the onset, past the attack.
    const double f = pitchNear(std::size_t(onset) + 3200);
    qInfo("short A4: %.3f Hz, heard %.1f ms after the call, for %.3f s", f,
          m_recorder->timeOf(std::size_t(onset)) - called, seconds);
    // 3 cents at 440 Hz are about 0.76 Hz.
    QVERIFY2(std::abs(centsBetween(f, 440.0)) <= 3,
             qPrintable(QStringLiteral("%1 Hz").arg(f, 0, 'f', 3)));
}

void TestNoteAudioE2e::sustainedNoteLoopsWithoutClickAndStops() {
    const double called = now();
    waitTask(m_audio->play(Pitch(69), true, 1.0));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->firstAudible(m_recorder->indexAt(called)) >= 0, 5000);
    const auto onset = std::size_t(m_recorder->firstAudible(m_recorder->indexAt(called)));
    const std::size_t twoSeconds = 2 * MonitorRecorder::rate;
    // 100 ms more than the two seconds checked below, so that those samples are recorded before
    // the stop can touch them.
    recordUntil(m_recorder->timeOf(onset) + 2100);
    const double stopCalled = now();
    waitTask(m_audio->stop());
    recordUntil(stopCalled + 400);

    // Taken after the last wait, when the whole stretch to be checked has been recorded.
    const auto& x = m_recorder->samples();
    // On without a gap for 2 s: every 10 ms block carries the tone.
    const std::size_t block = MonitorRecorder::rate / 100;
    // Starts one block late, because the first 10 ms belong to the attack and may be quieter than
    // the limit.
    for (std::size_t at = onset + block; at + block <= onset + twoSeconds; at += block) {
        double energy = 0;
        for (std::size_t k = at; k < at + block; ++k) {
            energy += x[k] * x[k];
        }
        QVERIFY2(
            std::sqrt(energy / block) > 0.02,
            qPrintable(
                QStringLiteral("gap at %1 s").arg(double(at - onset) / MonitorRecorder::rate)));
    }
    // In tune throughout, across several passes of the 0.55 s loop.
    for (double t = 0.1; t < 1.9; t += 0.3) {
        const double f = pitchNear(onset + std::size_t(t * MonitorRecorder::rate));
        QVERIFY2(std::abs(centsBetween(f, 440.0)) <= 3,
                 qPrintable(QStringLiteral("%1 Hz at %2 s").arg(f, 0, 'f', 3).arg(t)));
    }
    // No click at the seams: no sample-to-sample jump beyond the steady tone's own largest.
    const std::size_t loop = 17600;
    // 2 ms on each side of a seam. The margin is needed because onset is the first audible sample,
    // which need not be exactly the first one played.
    const std::size_t seamWindow = 64;
    double steadyJump = 0;
    double seamJump = 0;
    std::size_t seamAt = 0;
    // From past the note's own start, which is not a seam.
    for (std::size_t k = onset + seamWindow; k < onset + twoSeconds; ++k) {
        const std::size_t phase = (k - onset) % loop;
        // The phase starts again at 0 on each seam, so its two sides are the phases 0 to 63 and
        // 17537 to 17599.
        const bool nearSeam = phase < seamWindow || phase > loop - seamWindow;
        const double jump = std::abs(x[k] - x[k - 1]);
        // Has to be tested before the maximum is updated on the next statement, or the jump could
        // never be the larger one.
        if (nearSeam && jump > seamJump) {
            seamAt = k - onset;
        }
        (nearSeam ? seamJump : steadyJump) = std::max(nearSeam ? seamJump : steadyJump, jump);
    }
    qInfo("sustained A4: largest step %.4f at the seams (sample %zu), %.4f elsewhere", seamJump,
          seamAt, steadyJump);
    QVERIFY2(seamJump <= steadyJump * 1.05,
             qPrintable(QStringLiteral("seam %1, steady %2").arg(seamJump).arg(steadyJump)));

    // Silent within 60 ms of the stop call.
    const long last = m_recorder->lastAudible(onset, m_recorder->size());
    // Counted from the stop call, not from its completion, so it includes the fade and the delay
    // of the output. The recording runs on for 400 ms, long enough to show a sound that lasts too
    // long.
    const double tail = m_recorder->timeOf(std::size_t(last)) - stopCalled;
    qInfo("sound ended %.1f ms after stop", tail);
    QVERIFY2(tail <= 60, qPrintable(QStringLiteral("sounded %1 ms after stop").arg(tail)));
}

void TestNoteAudioE2e::newNoteReplacesTheSoundingOne() {
    const double called = now();
    waitTask(m_audio->play(Pitch(69), true, 1.0));
    recordUntil(called + 500);
    const double switched = now();
    waitTask(m_audio->play(Pitch(76), false, 1.0)); // E5, 659.26 Hz
    recordUntil(switched + 1500);

    // Once the new pitch is heard the old one never comes back, and the new note ends by itself.
    const std::size_t from = m_recorder->indexAt(switched);
    const long end = m_recorder->lastAudible(from, m_recorder->size());
    QVERIFY(end > 0);
    long newOnset = -1;
    // Moves on in 10 ms steps and keeps 200 ms before the end, so that the pitch search does not
    // run into the silence.
    for (auto at = from; at + 6400 < std::size_t(end); at += 320) {
        const double f = pitchNear(at);
        const bool isNew = f > 0 && std::abs(centsBetween(f, Pitch(76).frequency())) <= 3;
        // The old note gets a wider range than the new one, so that it is still recognised when
        // slightly off. The two lie 700 cents apart and cannot be confused; a window where they
        // mix may match neither.
        const bool isOld = f > 0 && std::abs(centsBetween(f, 440.0)) <= 30;
        if (isNew && newOnset < 0) {
            newOnset = long(at);
        }
        QVERIFY2(!(isOld && newOnset >= 0),
                 qPrintable(QStringLiteral("A4 again %1 s after E5")
                                .arg(double(long(at) - newOnset) / MonitorRecorder::rate)));
    }
    QVERIFY2(newOnset >= 0, "E5 never sounded");
    // Counted from the first window that is in tune, which may come a little after the true start,
    // so only the upper limit is checked.
    const double newSeconds = double(end - newOnset) / MonitorRecorder::rate;
    qInfo("E5 heard %.1f ms after the call, for %.3f s",
          m_recorder->timeOf(std::size_t(newOnset)) - switched, newSeconds);
    QVERIFY2(newSeconds <= 0.7, qPrintable(QStringLiteral("sound went on %1 s").arg(newSeconds)));
}

void TestNoteAudioE2e::sameNoteTwiceSoundsBothTimes_data() {
    QTest::addColumn<bool>("sustain");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("short, ended by itself") << false << false;
    QTest::newRow("short, stopped") << false << true;
    // A sustained note that is not stopped has no row, because it would never fall quiet and the
    // wait at the end of the round would time out.
    QTest::newRow("sustained, stopped") << true << true;
}

void TestNoteAudioE2e::sameNoteTwiceSoundsBothTimes() {
    QFETCH(bool, sustain);
    QFETCH(bool, stopped);
    // From the second round on the tone is already cached and the player has played it before,
    // which is the case that matters here.
    for (int round = 1; round <= 3; ++round) {
        const double called = now();
        waitTask(m_audio->play(Pitch(72), sustain, 1.0));
        QTRY_VERIFY2_WITH_TIMEOUT(m_recorder->firstAudible(m_recorder->indexAt(called)) >= 0,
                                  qPrintable(QStringLiteral("silent in round %1").arg(round)),
                                  1000);
        const auto onset = std::size_t(m_recorder->firstAudible(m_recorder->indexAt(called)));
        recordUntil(m_recorder->timeOf(onset) + 300);
        const double f = pitchNear(onset + 3200);
        QVERIFY2(std::abs(centsBetween(f, Pitch(72).frequency())) <= 3,
                 qPrintable(QStringLiteral("%1 Hz in round %2").arg(f).arg(round)));
        if (stopped) {
            waitTask(m_audio->stop());
        }
        // Quiet again before the next round.
        const double ended = now();
        // Both conditions are needed: the newest sample must be more than 100 ms past the mark, so
        // that the last 3200 samples, 100 ms, all lie after it, and those must be silent. For a
        // short note left alone, this also waits out the rest of it.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_recorder->timeOf(m_recorder->size() - 1) > ended + 100 &&
                m_recorder->lastAudible(m_recorder->size() - 3200, m_recorder->size()) < 0,
            5000);
    }
}

void TestNoteAudioE2e::badSourceFails_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not a WAV") << QByteArray(4000, 'x') << true;
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end. The content stops before any format field.
    QTest::newRow("header only") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) << true;
    // The header announces 20000 samples, but only 1000 bytes follow.
    QTest::newRow("cut short") << HarmonicaSamples::waveHeader(20000) + QByteArray(1000, '\1')
                               << true;
}

void TestNoteAudioE2e::badSourceFails() {
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QTemporaryDir directory;
    const QString path = directory.filePath("bad.wav");
    if (exists) {
        // Closed at the end of this block, so the content is on disk before a player opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    for (const auto mode : {ReleaseMode::stop, ReleaseMode::loop}) {
        // A new player and engine for each mode, so that the first failure cannot influence the
        // second.
        EngineAudioPlayer player(std::make_shared<AudioEngine>());
        waitTask(player.setReleaseMode(mode));
        QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(player.play(path, 1)));
        QVERIFY(!player.isPlaying());
        waitTask(player.dispose());
    }
}

QTEST_GUILESS_MAIN(TestNoteAudioE2e)
#include "test_note_audio_e2e.moc"
