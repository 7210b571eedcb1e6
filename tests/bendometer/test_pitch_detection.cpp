#include "bendometer/difference_kernels.h"
#include "bendometer/fft_correlation.h"
#include "bendometer/pitch_detection.h"
#include "direct_yin.h"
#include "harmonica_material.h"
#include "pcm_signals.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <thread>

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

// Random frames of every kind the agreement test uses: tones over and beyond the range, weak
// fundamentals in noise, noise around the level gate and loud, clipped squares, impulses.
std::vector<double> randomFrame(int round, int rate, std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int n = frameSampleCount(rate);
    std::vector<double> x;
    switch (round % 8) {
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
    case 5: { // sparse impulses
        x.assign(n, 0.0);
        const int spacing = 2 + int(unit(rng) * 600);
        for (int i = 0; i < n; i += spacing)
            x[i] = 0.9;
        break;
    }
    case 6: { // loud noise, no pitch: every lag is needed
        std::normal_distribution<double> white(0.0, 0.05 + 0.3 * unit(rng));
        x.resize(n);
        for (double& v : x)
            v = white(rng);
        break;
    }
    default: { // a note that starts late in the frame, after silence
        const int start = int(unit(rng) * n);
        x = tone(45 * std::pow(60.0, unit(rng)), rate, n, {{1, 0.4}, {2, 0.3}, {3, 0.1}});
        std::fill(x.begin(), x.begin() + start, 0.0);
        break;
    }
    }
    return x;
}

// Silence, then a note that starts `start` samples before the end of the frame.
QByteArray lateOnsetFrame(int rate, int start) {
    const int n = frameSampleCount(rate);
    std::vector<double> x = tone(330, rate, n, {{1, 0.5}, {2, 0.3}});
    std::fill(x.begin(), x.end() - start, 0.0);
    return toPcm(x);
}

QString describe(std::optional<double> f) {
    return f ? QString::number(*f, 'g', 17) : QStringLiteral("none");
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
    void nearTies_data();
    void nearTies();
    void lateOnset_data();
    void lateOnset();
    void harmonicaFrames_data();
    void harmonicaFrames();
    void topOctave_data();
    void topOctave();
    void aboveTheTop_data();
    void aboveTheTop();
    void notesStartingAndEnding_data();
    void notesStartingAndEnding();
    void fftCorrelationError_data();
    void fftCorrelationError();
    void fftFromSeveralThreads();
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

// The first stage stops early, vectorises and takes the lags it cannot settle early from the
// FFT; its answers must be the plain algorithm's. Each frame also goes through the FFT from
// the first lag, and through direct sums alone. REEDWISE_AGREEMENT_FRAMES sets the number of
// frames (the suite's default keeps the sanitizer build quick).
void TestPitchDetection::matchesDirectImplementation() {
    const int frames = qEnvironmentVariableIsSet("REEDWISE_AGREEMENT_FRAMES")
                           ? qEnvironmentVariableIntValue("REEDWISE_AGREEMENT_FRAMES")
                           : 300;
    std::mt19937 rng(20261222);
    // Most frames at the rates a microphone gives, the rest anywhere in between.
    const int rates[] = {8000, 24000, 44100, 48000};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int withPitch = 0;
    std::map<DetectionTrace::Path, int> paths;
    std::map<DetectionTrace::Path, int> forcedPaths;
    std::map<int, int> perRate;
    for (int round = 0; round < frames; ++round) {
        int rate = rates[round % std::size(rates)];
        if (round % 5 == 4)
            rate = 8000 + int(unit(rng) * 40000);
        const QByteArray pcm = toPcm(randomFrame(round / 5, rate, rng));
        const auto direct = directDetectFrequency(pcm, rate);
        const DetectionTrace chosen = traceDetection(pcm, rate);
        const DetectionTrace fftFirst = traceDetection(pcm, rate, 0);
        const DetectionTrace directOnly = traceDetection(pcm, rate, rate);
        for (const auto& [name, trace] : {std::pair("chosen", chosen),
                                          {"fft from lag 1", fftFirst},
                                          {"direct only", directOnly}})
            QVERIFY2(sameResult(trace.firstStage, direct),
                     qPrintable(QStringLiteral("round %1 at %2 Hz, %3: %4 vs %5")
                                    .arg(round)
                                    .arg(rate)
                                    .arg(name)
                                    .arg(describe(trace.frequency))
                                    .arg(describe(direct))));
        QCOMPARE(directOnly.path, DetectionTrace::Path::direct);
        QCOMPARE(detectFrequency(pcm, rate), chosen.frequency);
        QCOMPARE(traceDetection(pcm, rate, -1, DetectionStages::firstOnly).frequency,
                 chosen.firstStage);
        withPitch += direct.has_value();
        ++paths[chosen.path];
        ++forcedPaths[fftFirst.path];
        ++perRate[rate];
    }
    qInfo("%d frames (8000 Hz %d, 24000 Hz %d, 44100 Hz %d, 48000 Hz %d), %d with a pitch; "
          "chosen path direct %d, fft %d, fft then direct %d; fft from lag 1: fft %d, fft then "
          "direct %d",
          frames, perRate[8000], perRate[24000], perRate[44100], perRate[48000], withPitch,
          paths[DetectionTrace::Path::direct], paths[DetectionTrace::Path::fft],
          paths[DetectionTrace::Path::fftThenDirect], forcedPaths[DetectionTrace::Path::fft],
          forcedPaths[DetectionTrace::Path::fftThenDirect]);
    // Both kinds of answer and both paths must have been exercised.
    QVERIFY(withPitch > frames / 4);
    QVERIFY(withPitch < frames);
    QVERIFY(paths[DetectionTrace::Path::direct] > frames / 10);
    QVERIFY(paths[DetectionTrace::Path::fft] > frames / 10);
    QVERIFY(forcedPaths[DetectionTrace::Path::fft] > frames / 2);
}

// A note that starts just before the end of the frame leaves the first lags' differences
// exactly zero, where the FFT gives only rounding noise and cannot tell c(tau) = 1 (no
// running sum yet) from a dip. Those lags are known to be zero without summing them.
void TestPitchDetection::lateOnset_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("zeroLags");
    for (int rate : {24000, 48000}) {
        const int maxLag = rate / 45 + 2;
        for (int zeroLags : {40, maxLag / 2, maxLag - 2})
            QTest::addRow("%d Hz, note in the last %d samples", rate, maxLag - zeroLags)
                << rate << maxLag - zeroLags << zeroLags;
        QTest::addRow("%d Hz, note in the last %d samples", rate, maxLag + 300)
            << rate << maxLag + 300 << 0;
    }
}

void TestPitchDetection::lateOnset() {
    QFETCH(int, rate);
    QFETCH(int, start);
    QFETCH(int, zeroLags);
    const QByteArray pcm = lateOnsetFrame(rate, start);
    const auto plain = directDetectFrequency(pcm, rate);
    const DetectionTrace fftFirst = traceDetection(pcm, rate, 0);
    QVERIFY2(sameResult(fftFirst.firstStage, plain),
             qPrintable(describe(fftFirst.firstStage) + " vs " + describe(plain)));
    const DetectionTrace chosen = traceDetection(pcm, rate);
    QVERIFY(sameResult(chosen.firstStage, plain));
    // The plain algorithm's reading of a note so short is off by more than the refined one
    // (in the last 835 samples at 24000 Hz: +1.65 cents against +0.52).
    QCOMPARE(chosen.frequency.has_value(), plain.has_value());
    if (plain)
        QVERIFY2(std::abs(centsOff(*chosen.frequency, 330)) <= std::abs(centsOff(*plain, 330)),
                 qPrintable(describe(chosen.frequency) + " vs " + describe(plain)));
    QCOMPARE(fftFirst.path, DetectionTrace::Path::fft);
    QVERIFY2(fftFirst.directLags >= zeroLags, qPrintable(QString::number(fftFirst.directLags)));
}

// Harmonica frames from the tone renderer (harmonica_material.h): steady notes, the
// fundamental cut to 6-18 dB under the second harmonic, the top octave re-pitched from other
// recordings, glides, and synthetic tones with little in their odd harmonics. The plain
// algorithm reads some of them an octave or more off.
void TestPitchDetection::harmonicaFrames_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("snr");
    for (const int rate : {24000, 48000}) {
        QTest::addRow("%d Hz, clean", rate) << rate << double(INFINITY);
        QTest::addRow("%d Hz, 10 dB SNR", rate) << rate << 10.0;
    }
}

void TestPitchDetection::harmonicaFrames() {
    QFETCH(int, rate);
    QFETCH(double, snr);
    static std::map<int, std::vector<MaterialFrame>> byRate;
    std::vector<MaterialFrame>& frames = byRate[rate];
    if (frames.empty()) {
        MaterialOptions options;
        options.rate = rate;
        options.midiStep = 4; // 31, 35, ..., 107
        options.framesPerNote = 2;
        frames = harmonicaMaterial(options);
    }
    const std::vector<QByteArray> pcm = withNoise(frames, snr);
    int octaves = 0, within10 = 0, firstWrong = 0;
    QStringList wrong;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const DetectionTrace trace = traceDetection(pcm[i], rate);
        const MaterialFrame& frame = frames[i];
        firstWrong += !trace.firstStage || std::abs(centsOff(*trace.firstStage, frame.truth)) > 10;
        const double cents = trace.frequency ? centsOff(*trace.frequency, frame.truth) : NAN;
        octaves += trace.frequency && octaveOff(cents);
        if (std::abs(cents) <= 10)
            ++within10;
        else
            wrong << QStringLiteral("%1 MIDI %2: %3 c")
                         .arg(frame.set.c_str())
                         .arg(frame.midi)
                         .arg(cents);
    }
    const auto all = double(frames.size());
    qInfo("%zu frames: %d an octave off, %.1f%% within 10 c; the first stage alone misses or is "
          "over 10 c off on %d",
          frames.size(), octaves, 100 * within10 / all, firstWrong);
    QVERIFY2(firstWrong > 0, "the material no longer shows the plain algorithm's faults");
    QVERIFY2(octaves <= 0.005 * all, qPrintable(wrong.join(QStringLiteral("; "))));
    QVERIFY2(within10 >= (std::isfinite(snr) ? 0.95 : 0.99) * all,
             qPrintable(wrong.join(QStringLiteral("; "))));
}

// Sines over the top octave: a period of 6 to 12 samples at 24000 Hz, where a parabola
// through whole lags is off by up to 15 cents and puts B7 (3951 Hz) above 4000 Hz.
void TestPitchDetection::topOctave_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("midi");
    for (const int rate : {24000, 44100, 48000})
        for (const int midi : {96, 100, 103, 105, 107})
            QTest::addRow("%d Hz, MIDI %d", rate, midi) << rate << midi;
}

void TestPitchDetection::topOctave() {
    QFETCH(int, rate);
    QFETCH(int, midi);
    const double hz = Pitch(midi).frequency();
    const auto f = detectFrequency(sineFrame(hz, rate), rate);
    QVERIFY(f);
    QCOMPARE(DetectedPitch(*f, 440).nearest(), Pitch(midi));
    QVERIFY2(std::abs(centsOff(*f, hz)) < 1, qPrintable(QString::number(centsOff(*f, hz))));
}

// The range applies to the whole lag the search found: 3990 Hz, whose parabola came out above
// 4000 Hz, reads; 4050 Hz, a quarter tone or less beyond, reads 4000 Hz; 4200 Hz reads none.
void TestPitchDetection::aboveTheTop_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("expected"); // 0: none
    for (const int rate : {24000, 44100, 48000}) {
        QTest::addRow("%d Hz, 3990 Hz", rate) << rate << 3990.0 << 3990.0;
        QTest::addRow("%d Hz, 4050 Hz", rate) << rate << 4050.0 << 4000.0;
        QTest::addRow("%d Hz, 4200 Hz", rate) << rate << 4200.0 << 0.0;
    }
}

void TestPitchDetection::aboveTheTop() {
    QFETCH(int, rate);
    QFETCH(double, frequency);
    QFETCH(double, expected);
    const auto f = detectFrequency(sineFrame(frequency, rate), rate);
    if (expected == 0) {
        QCOMPARE(f, std::nullopt);
        return;
    }
    QVERIFY(f);
    QVERIFY2(std::abs(*f - expected) < 0.5, qPrintable(QString::number(*f)));
}

// A note that starts or ends within the frame: d grows over the silent edge with the lag, which
// looks like a missing share; the octave check read C5 starting late in the frame at five
// times its pitch. Such frames keep the plain algorithm's reading.
void TestPitchDetection::notesStartingAndEnding_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("midi");
    for (const int rate : {24000, 48000})
        for (const int midi : {48, 72, 96})
            QTest::addRow("%d Hz, MIDI %d", rate, midi) << rate << midi;
}

void TestPitchDetection::notesStartingAndEnding() {
    QFETCH(int, rate);
    QFETCH(int, midi);
    HarmonicaSamples samples;
    const std::vector<double> note =
        material::resample(material::decode(waitTask(samples.wave(Pitch(midi), false))), rate);
    const int n = frameSampleCount(rate);
    for (const bool ending : {false, true})
        for (int edge = 0; edge < n; edge += n / 64) {
            std::vector<double> x(std::size_t(n), 0.0);
            for (int i = 0; i < n; ++i)
                if (ending ? i < edge : i >= edge)
                    x[std::size_t(i)] = note[std::size_t(ending ? 8000 + i : i - edge)];
            const DetectionTrace trace = traceDetection(toPcm(x), rate);
            if (!trace.firstStage)
                continue;
            QVERIFY(trace.frequency);
            QVERIFY2(std::abs(centsOff(*trace.frequency, *trace.firstStage)) < 50,
                     qPrintable(QStringLiteral("%1 at %2: %3 Hz, the plain algorithm %4 Hz")
                                    .arg(ending ? "ending" : "starting")
                                    .arg(edge)
                                    .arg(*trace.frequency)
                                    .arg(*trace.firstStage)));
        }
}

// A square wave of 15.6 samples has c(15) = 0.15 to the last bit: no bound on the FFT's
// values can say on which side it lies, so the lags up to it are summed directly, and the
// plain algorithm's decision stands.
void TestPitchDetection::nearTies_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("period");
    QTest::addColumn<int>("settledLags");
    QTest::newRow("24000 Hz") << 24000 << 15.603 << 15;
    QTest::newRow("48000 Hz") << 48000 << 7.645 << 15;
    QTest::newRow("8000 Hz") << 8000 << 3.714 << 15;
}

void TestPitchDetection::nearTies() {
    QFETCH(int, rate);
    QFETCH(double, period);
    QFETCH(int, settledLags);
    std::vector<double> x(std::size_t(frameSampleCount(rate)));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::fmod(double(i), period) < period / 2 ? 1.2 : -0.7;
    const QByteArray pcm = toPcm(x);
    const auto plain = directDetectFrequency(pcm, rate);
    QVERIFY(plain);
    const DetectionTrace fftFirst = traceDetection(pcm, rate, 0);
    QCOMPARE(fftFirst.path, DetectionTrace::Path::fftThenDirect);
    QVERIFY2(fftFirst.directLags >= settledLags && fftFirst.directLags < 2 * settledLags,
             qPrintable(QString::number(fftFirst.directLags)));
    QVERIFY2(sameResult(fftFirst.firstStage, plain),
             qPrintable(describe(fftFirst.firstStage) + " vs " + describe(plain)));
}

// The FFT's values are trusted within 100 (n + 4 log2 size) u of the frame's energy; the
// actual error must lie far inside that, at every rate's transform size.
void TestPitchDetection::fftCorrelationError_data() {
    QTest::addColumn<int>("rate");
    for (int rate : {8000, 16000, 24000, 44100, 48000, 96000})
        QTest::addRow("%d Hz", rate) << rate;
}

void TestPitchDetection::fftCorrelationError() {
    QFETCH(int, rate);
    const int n = frameSampleCount(rate);
    const int maxLag = rate / 45 + 2;
    const int window = n - maxLag;
    const FftCorrelation& fft = FftCorrelation::forFrame(n);
    QVERIFY(fft.size() >= n);
    std::mt19937 rng(rate);
    double worst = 0;
    for (int round = 0; round < 6; ++round) {
        std::vector<double> x = randomFrame(round, rate, rng);
        double energy = 0;
        for (double v : x)
            energy += v * v;
        std::vector<double> r(std::size_t(maxLag) + 1);
        fft.correlate(x.data(), n, window, maxLag, r.data());
        for (int t = 0; t <= maxLag; t += 7) {
            double plain = 0;
            for (int j = 0; j < window; ++j)
                plain += x[j] * x[j + t];
            worst = std::max(worst, std::abs(r[t] - plain) / std::max(energy, 1e-300));
        }
    }
    const double trusted = 100.0 * (n + 4.0 * std::log2(double(fft.size()))) * 0x1p-53;
    QVERIFY2(
        worst < trusted / 1000,
        qPrintable(QStringLiteral("error %1 of the energy, trusted %2").arg(worst).arg(trusted)));
}

// Plans are made on first use of a size, possibly on several workers at once.
void TestPitchDetection::fftFromSeveralThreads() {
    const int rates[] = {96000, 192000, 64000, 120000, 88200, 176400};
    std::vector<QByteArray> frames;
    std::mt19937 rng(9);
    for (int rate : rates)
        frames.push_back(toPcm(randomFrame(6, rate, rng)));
    std::vector<DetectionTrace> together(std::size(rates));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < std::size(rates); ++i)
        threads.emplace_back([&, i] { together[i] = traceDetection(frames[i], rates[i], 0); });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < std::size(rates); ++i) {
        QCOMPARE(together[i].path, DetectionTrace::Path::fft);
        QCOMPARE(together[i].frequency, traceDetection(frames[i], rates[i], 0).frequency);
    }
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
