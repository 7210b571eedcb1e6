#include "bendometer/difference_kernels.h"
#include "bendometer/pitch_detection.h"
#include "direct_yin.h"
#include "pcm_signals.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <random>

using namespace reedwise;
using namespace reedwise::test;

namespace {

QByteArray sineFrame(double f, int rate, double amplitude = 0.5) {
    return toPcm(sine(f, rate, frameSampleCount(rate), amplitude));
}

bool sameResult(std::optional<double> fast, std::optional<double> direct) {
    if (fast.has_value() != direct.has_value())
        return false;
    return !fast || std::abs(*fast - *direct) <= 1e-9 * *direct;
}

} // namespace

class TestPitchDetection : public QObject {
    Q_OBJECT
private slots:
    void frameSampleCounts_data();
    void frameSampleCounts();
    void lowestRate();
    void frameLength_data();
    void frameLength();
    void noPitch_data();
    void noPitch();
    void pureTones_data();
    void pureTones();
    void detectableRange_data();
    void detectableRange();
    void nearest_data();
    void nearest();
    void centsAndPercent();
    void matchesDirectImplementation();
    void differenceKernels();
    void anyBytesAtAnyRate();
    void detectFrameUsesRequest();
};

void TestPitchDetection::frameSampleCounts_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("samples");
    QTest::newRow("8000") << 8000 << 683;
    QTest::newRow("16000") << 16000 << 1366;
    QTest::newRow("24000") << 24000 << 2048;
    QTest::newRow("44100") << 44100 << 3764;
    QTest::newRow("48000") << 48000 << 4096;
}

void TestPitchDetection::frameSampleCounts() {
    QFETCH(int, rate);
    QFETCH(int, samples);
    QCOMPARE(frameSampleCount(rate), samples);
}

void TestPitchDetection::lowestRate() {
    // 7999 Hz frames have the same length as 8000 Hz ones (683 samples).
    const QByteArray frame = sineFrame(440, 8000);
    QCOMPARE(detectFrequency(frame, 7999), std::nullopt);
    const auto f = detectFrequency(frame, 8000);
    QVERIFY(f);
    QVERIFY2(std::abs(*f - 440) < 1.0, qPrintable(QString::number(*f)));
}

void TestPitchDetection::frameLength_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("delta");
    for (int rate : {24000, 44100}) {
        for (int delta : {-2, -1, 1, 2}) {
            QTest::addRow("%d Hz, %+d bytes", rate, delta) << rate << delta;
        }
    }
}

void TestPitchDetection::frameLength() {
    QFETCH(int, rate);
    QFETCH(int, delta);
    QByteArray frame = sineFrame(440, rate);
    QVERIFY(detectFrequency(frame, rate));
    if (delta < 0)
        frame.chop(-delta);
    else
        frame.append(QByteArray(delta, '\0'));
    QCOMPARE(detectFrequency(frame, rate), std::nullopt);
}

void TestPitchDetection::noPitch_data() {
    QTest::addColumn<QByteArray>("frame");
    const int n = frameSampleCount(24000);
    QTest::newRow("digital silence") << QByteArray(2 * n, '\0');
    QTest::newRow("DC offset") << toPcm(std::vector<double>(n, 0.6));
    QTest::newRow("DC at full scale") << toPcm(std::vector<double>(n, -1.0));
    // rms 0.0078 < 0.008 on top of an offset
    std::vector<double> quiet = sine(440, 24000, n, 0.011);
    for (double& v : quiet)
        v += 0.3;
    QTest::newRow("below the level gate") << toPcm(quiet);
    QTest::newRow("40 Hz lies beyond the largest lag") << sineFrame(40, 24000);
    std::mt19937 rng(5);
    std::vector<double> noise(n, 0.0);
    addNoise(noise, 0, rng); // zero power: stays silent, so make it real noise instead
    std::normal_distribution<double> white(0.0, 0.2);
    for (double& v : noise)
        v = white(rng);
    QTest::newRow("white noise") << toPcm(noise);
}

void TestPitchDetection::noPitch() {
    QFETCH(QByteArray, frame);
    QCOMPARE(detectFrequency(frame, 24000), std::nullopt);
}

void TestPitchDetection::pureTones_data() {
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("440 Hz") << 440.0 << 440.0 << 0.2;
    QTest::newRow("4500 Hz reads at half") << 4500.0 << 2249.0 << 2.0;
    QTest::newRow("50 Hz") << 50.0 << 50.0 << 0.1;
    QTest::newRow("1000 Hz") << 1000.0 << 1000.0 << 1.0;
}

void TestPitchDetection::pureTones() {
    QFETCH(double, frequency);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    const auto f = detectFrequency(sineFrame(frequency, 24000), 24000);
    QVERIFY(f);
    QVERIFY2(std::abs(*f - expected) <= tolerance, qPrintable(QString::number(*f, 'f', 4)));
}

void TestPitchDetection::detectableRange_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("detectable");
    QTest::newRow("45") << 45.0 << true;
    QTest::newRow("4000") << 4000.0 << true;
    QTest::newRow("440") << 440.0 << true;
    QTest::newRow("44.99") << 44.99 << false;
    QTest::newRow("4000.01") << 4000.01 << false;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
}

void TestPitchDetection::detectableRange() {
    QFETCH(double, value);
    QFETCH(bool, detectable);
    QCOMPARE(isDetectableFrequency(value), detectable);
}

void TestPitchDetection::nearest_data() {
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("a4");
    QTest::addColumn<int>("midi");
    const double halfway = (440.0 + 440.0 * std::pow(2.0, 1.0 / 12.0)) / 2; // 453.08 Hz
    QTest::newRow("A4") << 440.0 << 440.0 << 69;
    QTest::newRow("452 Hz, +46.6 cents") << 452.0 << 440.0 << 69;
    QTest::newRow("halfway in hertz stays low") << halfway << 440.0 << 69;
    QTest::newRow("a hair above halfway") << std::nextafter(halfway, 1e9) << 440.0 << 70;
    QTest::newRow("+50.5 cents is still the lower note")
        << 440.0 * std::pow(2.0, 50.5 / 1200) << 440.0 << 69;
    QTest::newRow("-49 cents is the upper note")
        << 440.0 * std::pow(2.0, -49.0 / 1200) << 440.0 << 69;
    QTest::newRow("-49.5 cents is the lower note")
        << 440.0 * std::pow(2.0, -49.5 / 1200) << 440.0 << 68;
    QTest::newRow("under A4 = 442") << 442.0 << 442.0 << 69;
    QTest::newRow("far below MIDI 0") << 1.0 << 440.0 << 0;
    QTest::newRow("zero hertz") << 0.0 << 440.0 << 0;
    QTest::newRow("far above MIDI 127") << 1e6 << 440.0 << 127;
}

void TestPitchDetection::nearest() {
    QFETCH(double, frequency);
    QFETCH(double, a4);
    QFETCH(int, midi);
    QCOMPARE(DetectedPitch(frequency, a4).nearest(), Pitch(midi));
}

void TestPitchDetection::centsAndPercent() {
    const DetectedPitch reading(440, 442);
    QVERIFY(std::abs(reading.centsFrom(Pitch(69)) - (-7.85)) < 0.01);
    QVERIFY(std::abs(reading.percentFrom(Pitch(69)) - (-0.45)) < 0.01);
    QVERIFY(std::abs(DetectedPitch(440, 440).centsFrom(Pitch(70)) + 100) < 1e-9);
    QVERIFY(std::abs(DetectedPitch(880, 440).percentFrom(Pitch(69)) - 100) < 1e-9);
}

// The detector stops early and vectorises; its answers must be the plain algorithm's.
void TestPitchDetection::matchesDirectImplementation() {
    std::mt19937 rng(20261222);
    const int rates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int compared = 0;
    int withPitch = 0;
    for (int round = 0; round < 240; ++round) {
        int rate = rates[round % std::size(rates)];
        if (round % 11 == 0)
            rate = 8000 + int(unit(rng) * 40000);
        const int n = frameSampleCount(rate);
        std::vector<double> x;
        switch (round % 6) {
        case 0: // pure tone over the whole range, including beyond it
            x = sine(30 * std::pow(200.0, unit(rng)), rate, n, 0.01 + 0.9 * unit(rng));
            break;
        case 1: // harmonic tone with a weak fundamental
        case 2: {
            const double f0 = 45 * std::pow(60.0, unit(rng));
            x = tone(f0, rate, n,
                     {{1, 0.05 + 0.3 * unit(rng)},
                      {2, 0.3 * unit(rng)},
                      {3, 0.2 * unit(rng)},
                      {4, 0.1 * unit(rng)}},
                     unit(rng));
            addNoise(x, 5 + 40 * unit(rng), rng);
            break;
        }
        case 3: { // white noise around the level gate
            std::normal_distribution<double> white(0.0, 0.004 + 0.02 * unit(rng));
            x.resize(n);
            for (double& v : x)
                v = white(rng);
            break;
        }
        case 4: { // clipped square wave with an offset
            const double period = rate / (50 + 2000 * unit(rng));
            x.resize(n);
            for (int i = 0; i < n; ++i)
                x[i] = std::fmod(i, period) < period / 2 ? 1.2 : -0.7;
            break;
        }
        default: { // sparse impulses
            x.assign(n, 0.0);
            const int spacing = 2 + int(unit(rng) * 600);
            for (int i = 0; i < n; i += spacing)
                x[i] = 0.9;
            break;
        }
        }
        const QByteArray pcm = toPcm(x);
        const auto fast = detectFrequency(pcm, rate);
        const auto direct = directDetectFrequency(pcm, rate);
        QVERIFY2(
            sameResult(fast, direct),
            qPrintable(
                QStringLiteral("round %1 at %2 Hz: %3 vs %4")
                    .arg(round)
                    .arg(rate)
                    .arg(fast ? QString::number(*fast, 'g', 17) : QStringLiteral("none"))
                    .arg(direct ? QString::number(*direct, 'g', 17) : QStringLiteral("none"))));
        ++compared;
        withPitch += fast.has_value();
    }
    // Both kinds of answer must have been exercised.
    QVERIFY(withPitch > compared / 4);
    QVERIFY(withPitch < compared);
}

// Whatever the bytes and the rate, the answer is a detectable frequency or none.
void TestPitchDetection::anyBytesAtAnyRate() {
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> anyRate(std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max());
    std::uniform_int_distribution<int> usualRate(7990, 96000);
    for (int round = 0; round < 600; ++round) {
        int rate = round % 3 == 0 ? anyRate(rng) : usualRate(rng);
        qsizetype length = 0;
        if (rate >= 8000 && rate <= 96000 && round % 4 != 0)
            length = 2 * qsizetype(frameSampleCount(rate));
        else
            length = std::uniform_int_distribution<int>(0, 9000)(rng);
        QByteArray pcm(length, Qt::Uninitialized);
        const int mode = round % 5;
        for (qsizetype i = 0; i < length; ++i) {
            // Mix raw noise with extreme and repeated values.
            pcm[i] = char(mode == 0   ? byte(rng)
                          : mode == 1 ? (i % 2 ? 0x80 : 0x00)
                          : mode == 2 ? (i % 4 < 2 ? 0xff : 0x7f)
                          : mode == 3 ? ((i / 64) % 2 ? 0x7f : 0x80)
                                      : byte(rng) & 0x81);
        }
        std::optional<double> f;
        try {
            f = detectFrequency(pcm, rate);
        } catch (...) {
            QFAIL(qPrintable(QStringLiteral("threw at rate %1, %2 bytes").arg(rate).arg(length)));
        }
        if (f)
            QVERIFY2(isDetectableFrequency(*f), qPrintable(QString::number(*f)));
    }
}

void TestPitchDetection::detectFrameUsesRequest() {
    const QByteArray frame = sineFrame(880, 16000);
    const auto viaRequest = detectFrame(DetectionRequest{frame, 16000});
    QVERIFY(viaRequest);
    QCOMPARE(viaRequest, detectFrequency(frame, 16000));
    QCOMPARE(detectFrame(DetectionRequest{frame, 24000}), std::nullopt);
}

// Both kernels against the plain sum: the portable one is the fallback on CPUs without AVX2,
// which this machine may never take otherwise.
void TestPitchDetection::differenceKernels() {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> sample(-1.0, 1.0);
    const std::vector<double> x = [&] {
        std::vector<double> v(4096);
        for (double& s : v) {
            s = sample(rng);
        }
        return v;
    }();
    const DifferenceKernel kernels[] = {differencesPortable, fastestDifferenceKernel()};
    for (const int window : {1, 3, 7, 8, 9, 1024, 2047}) {
        for (const int first : {1, 2, 5, 300, 1000}) {
            for (int count = 1; count <= differenceLagBlock; ++count) {
                for (const DifferenceKernel kernel : kernels) {
                    double out[differenceLagBlock] = {};
                    kernel(x.data(), window, first, count, out);
                    for (int l = 0; l < count; ++l) {
                        double plain = 0;
                        for (int j = 0; j < window; ++j) {
                            const double d = x[j] - x[j + first + l];
                            plain += d * d;
                        }
                        QVERIFY2(
                            std::abs(out[l] - plain) <= 1e-12 * std::max(1.0, plain),
                            qPrintable(
                                QStringLiteral("window %1 lag %2").arg(window).arg(first + l)));
                    }
                }
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestPitchDetection)
#include "test_pitch_detection.moc"
