/*
 * Plays rendered harmonica notes into a loopback sound device and checks what the meter makes of
 * them through the real recorder, detector and smoothing. A LiveMeter starts the capture before
 * anything is played and keeps the captured bytes, which serve as a clock independent of
 * scheduling delays. Everything runs in real time, so the tests wait with timeouts and compare
 * within tolerances. Without the loopback sink they are all skipped.
 */
#include "bendometer/bendometer.h"
#include "loopback_audio.h"
#include "platform/audio_engine.h"
#include "platform/engine_microphone_recorder.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace reedwise;
using namespace reedwise::test;

namespace {

// The length of one analysed frame, about 85.3 ms; it bounds how late a frame can reveal the end
// of a sound.
constexpr double frameSeconds = 2048.0 / 24000.0;

// The real chain: EngineMicrophoneRecorder, MicrophonePitchInput and Bendometer, with a tap on
// the captured bytes as the audio clock.
struct LiveMeter {
    // The factory lambda owns the audio engine, so the engine lives as long as the input that
    // keeps the factory.
    Bendometer meter{
        std::make_unique<MicrophonePitchInput>([engine = std::make_shared<AudioEngine>()] {
            return std::make_unique<EngineMicrophoneRecorder>(engine);
        })};
    QByteArray captured;
    // Must match the rate of the captured bytes, because both time calculations divide by it.
    int rate = 24000;

    void start() {
        waitTask(meter.start());
        // The recorder is fetched after the start. Bytes that came before the connection are
        // missing from the clock, but both times count from the same origin, so their difference
        // is unaffected.
        auto* recorder = meter.input().recorder();
        QObject::connect(recorder, &MicrophoneRecorder::pcmReceived, &meter,
                         [this](const QByteArray& chunk) { captured += chunk; });
    }
    // Two bytes to a mono sample: 48000 bytes at 24000 Hz are one second.
    double capturedSeconds() const { return double(captured.size() / 2) / rate; }
    // Seconds into the capture of the last sample louder than `level`.
    double lastSoundAt(double level = 0.01) const {
        // Searches backwards, so the first sample above the level is the last sound. The default
        // of 0.01 is about 328 of 32768 steps.
        const auto* s = reinterpret_cast<const qint16*>(captured.constData());
        for (qsizetype i = captured.size() / 2 - 1; i >= 0; --i)
            if (std::abs(s[i] / 32768.0) > level)
                return double(i) / rate;
        // Nothing louder was captured. Callers have to check for this before using the time.
        return -1;
    }
};

// Sorts its own copy. An even count gives the upper of the two middle values, and an empty list
// gives NaN.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? std::nan("") : values.at(values.size() / 2);
}

} // namespace

class TestBendometerEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsPlayedNotes_data();
    void readsPlayedNotes();
    void silenceRemovesTheReading();
    void calibratesFromAPlayedC();
    void deviceVanishingStopsCleanly();
};

void TestBendometerEndToEnd::initTestCase() {
    // A skip in initTestCase skips every test of the class.
    if (LoopbackAudio::sink().isEmpty())
        QSKIP("needs the sound server of scripts/test-env.sh");
}

void TestBendometerEndToEnd::readsPlayedNotes_data() {
    QTest::addColumn<int>("midi");
    QTest::addColumn<double>("offsetCents");
    QTest::addColumn<double>("a4");
    QTest::newRow("G4 recording 30 cents flat") << 67 << -30.0 << 440.0;
    // The offset is about 7.85 cents, which is C5 as an instrument tuned to 442 plays it. Measured
    // against A4 = 442 it should read close to zero.
    QTest::newRow("C5 recording under A4 = 442") << 72 << 1200 * std::log2(442.0 / 440.0) << 442.0;
}

void TestBendometerEndToEnd::readsPlayedNotes() {
    QFETCH(int, midi);
    QFETCH(double, offsetCents);
    QFETCH(double, a4);
    LiveMeter live;
    live.meter.setA4Frequency(a4);
    live.start();
    QVERIFY(live.meter.listening());
    QList<double> cents;
    QList<int> notes;
    // Readings are collected as they are announced, since each one replaces the last and the stop
    // removes it.
    QObject::connect(&live.meter, &Bendometer::changed, &live.meter, [&] {
        if (live.meter.reading()) {
            cents << *live.meter.cents();
            notes << live.meter.pitch()->midi();
        }
    });
    LoopbackAudio audio;
    audio.play(LoopbackAudio::harmonica(midi, offsetCents, 1.5));
    QVERIFY(audio.waitForEnd());
    waitTask(live.meter.stop());

    // The truth: the rendered note moved by the exact ratio of the header's rate.
    const double truthFrequency = Pitch(midi).frequency() * LoopbackAudio::playedRatio(offsetCents);
    const DetectedPitch truth(truthFrequency, a4);
    const double truthCents = truth.centsFrom(truth.nearest());
    // A note of 1.5 s spans about 17 frames, so 8 leaves room for lost ones. It also keeps the
    // trimming below from working on a list too short for it.
    QVERIFY2(cents.size() >= 8, qPrintable(QString::number(cents.size())));
    // Leave out the first and last readings: frames that straddle the onset and the end.
    const QList<double> steady = cents.mid(1, cents.size() - 2);
    for (int note : notes.mid(1, notes.size() - 2))
        QCOMPARE(note, truth.nearest().midi());
    for (double c : steady)
        QVERIFY2(std::abs(c - truthCents) <= 2.0,
                 qPrintable(QStringLiteral("%1 cents, truth %2").arg(c).arg(truthCents)));
    qInfo("%lld readings, median %.2f cents, truth %.2f cents", qlonglong(steady.size()),
          median(steady), truthCents);
}

void TestBendometerEndToEnd::silenceRemovesTheReading() {
    LiveMeter live;
    live.start();
    double clearedAt = -1;
    // Changes without a reading can come before the note is heard; only the first one after a
    // reading marks the removal.
    bool hadReading = false;
    QObject::connect(&live.meter, &Bendometer::changed, &live.meter, [&] {
        if (live.meter.reading())
            hadReading = true;
        else if (hadReading && clearedAt < 0)
            clearedAt = live.capturedSeconds();
    });
    LoopbackAudio audio;
    audio.play(LoopbackAudio::harmonica(72, 0, 1.0) + LoopbackAudio::silence(1.0));
    QTRY_VERIFY_WITH_TIMEOUT(clearedAt >= 0, 10000);
    const double toneEnd = live.lastSoundAt();
    QVERIFY(toneEnd > 0);
    // The limit is the 350 ms hold plus one frame, about 435 ms: the last frame with sound in it
    // may be completed up to a frame after the sound ends.
    const double delay = clearedAt - toneEnd;
    qInfo("reading removed %.0f ms after the last sound", delay * 1000);
    // Counted on the audio clock: the bytes captured when the reading went away.
    QVERIFY2(delay <= 0.350 + frameSeconds, qPrintable(QString::number(delay)));
    waitTask(live.meter.stop());
}

void TestBendometerEndToEnd::calibratesFromAPlayedC() {
    LiveMeter live;
    live.start();
    // Requested before the note is played, so that its first steady frames count.
    const QFuture<std::optional<double>> measured = live.meter.measureA4FromC();
    // About -3.5 cents: the C5 of an instrument whose A4 is 439.1 Hz.
    const double cents = 1200 * std::log2(439.1 / 440.0);
    LoopbackAudio audio;
    audio.play(LoopbackAudio::harmonica(72, cents, 1.5));
    QTRY_VERIFY_WITH_TIMEOUT(measured.isFinished(), 10000);
    QVERIFY(measured.result());
    const double expected = 440.0 * LoopbackAudio::playedRatio(cents);
    qInfo("measured A4 %.3f Hz, played %.3f Hz", *measured.result(), expected);
    QVERIFY(std::abs(*measured.result() - expected) <= 0.2);
    // Checked against the ratio really played and the one asked for. 0.2 Hz at 440 is about 0.8
    // cents.
    QVERIFY(std::abs(*measured.result() - 439.1) <= 0.2);
    waitTask(live.meter.stop());
}

// Unloads the loopback microphone during a capture, then puts it back for the other tests.
void TestBendometerEndToEnd::deviceVanishingStopsCleanly() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
    QVERIFY(pactl.waitForFinished());
    QString module;
    // Each line is one module with tab-separated columns, and the first column is the number that
    // unload-module takes.
    for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split('\n'))
        if (line.contains(QStringLiteral("module-remap-source")))
            module = line.section('\t', 0, 0);
    QVERIFY(!module.isEmpty());

    LiveMeter live;
    live.start();
    QVERIFY(live.meter.listening());
    // Set up before the module is unloaded, so that a check failing below still puts the
    // microphone back.
    const auto restore = qScopeGuard([] {
        QProcess::execute(QStringLiteral("pactl"),
                          {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                           QStringLiteral("master=out.monitor"), QStringLiteral("source_name=mic"),
                           QStringLiteral("source_properties=device.description=LoopMic")});
        QProcess::execute(QStringLiteral("pactl"),
                          {QStringLiteral("set-default-source"), QStringLiteral("mic")});
    });
    QCOMPARE(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module}),
             0);
    // The server moves the stream elsewhere; the recorder notices its device has gone.
    QTRY_COMPARE_WITH_TIMEOUT(live.meter.state(), BendometerState::idle, 10000);
    // A device that disappears ends the stream like an ordinary stop, not as a capture error.
    QVERIFY(live.meter.error().isEmpty());
}

QTEST_GUILESS_MAIN(TestBendometerEndToEnd)
#include "test_bendometer_e2e.moc"
