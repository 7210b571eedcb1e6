#include "audio/harmonica_samples.h"
#include "gate.h"
#include "music/errors.h"
#include "yin_pitch.h"

#include <QCoroTask>
#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>

using namespace reedwise;
using reedwise::test::Gate;

namespace {

std::vector<int> samplesOf(const QByteArray& wav) {
    std::vector<int> out;
    for (qsizetype at = HarmonicaSamples::headerSize; at + 1 < wav.size(); at += 2) {
        out.push_back(qFromLittleEndian<qint16>(wav.constData() + at));
    }
    return out;
}

quint32 le32(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint16 le16(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

QByteArray resourceBytes(int midi) {
    QFile file(HarmonicaSamples::resourcePath(midi));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A recording of a pure tone at the table frequency of the given entry.
QByteArray sineRecording(double frequency, int sampleCount) {
    QByteArray bytes = HarmonicaSamples::waveHeader(sampleCount);
    bytes.resize(HarmonicaSamples::headerSize + 2 * sampleCount);
    for (int k = 0; k < sampleCount; ++k) {
        const auto v = qint16(
            std::lround(12000 * std::sin(2 * M_PI * frequency * k / HarmonicaSamples::sampleRate)));
        qToLittleEndian<qint16>(v, bytes.data() + HarmonicaSamples::headerSize + 2 * k);
    }
    return bytes;
}

QByteArray waveOf(HarmonicaSamples& samples, int midi, bool sustain) {
    return test::waitTask(samples.wave(Pitch(midi), sustain));
}

// The note worked out step by step from the recording, in the order the formulas are written,
// so that every byte (rounding, envelope, cross-fade) can be compared.
QByteArray referenceWave(int midi, bool sustain) {
    const HarmonicaRecording* chosen = &HarmonicaSamples::recordingTable[0];
    for (const auto& r : HarmonicaSamples::recordingTable) {
        if (std::abs(r.midi - midi) < std::abs(chosen->midi - midi)) {
            chosen = &r;
        }
    }
    const QByteArray rec = resourceBytes(chosen->midi);
    const qint64 N = (rec.size() - 44) / 2;
    const auto s = [&](qint64 c) -> double {
        return qFromLittleEndian<qint16>(rec.constData() + 44 + 2 * c);
    };
    const double F = 440 * std::pow(2.0, (midi - 69) / 12.0);
    const double e = F / chosen->measuredFrequency;
    const auto sampleAt = [&](qint64 k) -> double {
        const double x = k * e;
        const double c = std::floor(x);
        if (c < 0 || c + 1 >= N) {
            return 0;
        }
        return s(qint64(c)) + (s(qint64(c) + 1) - s(qint64(c))) * (x - c);
    };
    qint64 i = 0;
    qint64 n = 0;
    qint64 L = 0;
    if (!sustain) {
        n = std::min<qint64>(qint64(std::ceil((N - 1) / e)), 20800);
    } else {
        const qint64 P = qint64(std::ceil(32000 / F));
        i = 4480 + P;
        for (qint64 c = 4480; c < 4480 + P; ++c) {
            if (sampleAt(c - 1) <= 0 && sampleAt(c) > 0) {
                i = c;
                break;
            }
        }
        const double T = std::min(N / (e * 32000) - 0.16, 0.55);
        const qint64 periods = std::max<qint64>(1, qint64(std::floor(T * F)));
        n = std::llround(periods * 32000 / F);
        L = std::min<qint64>(n / 2, 640);
    }
    QByteArray out;
    const auto put32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const auto put16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF");
    put32(quint32(2 * n + 36));
    out.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(32000);
    put32(64000);
    put16(2);
    put16(16);
    out.append("data");
    put32(quint32(2 * n));
    for (qint64 j = 0; j < n; ++j) {
        double v = sampleAt(i + j);
        if (sustain) {
            if (j >= n - L) {
                const double w = double(j - (n - L) + 1) / L;
                v = v * (1 - w) + sampleAt(i + j - n) * w;
            }
        } else {
            const double a = std::min(j / 160.0, 1.0);
            const double b = std::min((n - j - 1) / 2400.0, 1.0);
            v = v * a * b;
        }
        put16(quint16(qint16(std::lround(v))));
    }
    return out;
}

} // namespace

class TestHarmonicaSamples : public QObject {
    Q_OBJECT

private slots:
    void choosesNearestRecording_data();
    void choosesNearestRecording();
    void shortNoteHeaderAndEnds();
    void a4LoopNumbers();
    void loopEndsOnTheSampleBeforeItsStart_data();
    void loopEndsOnTheSampleBeforeItsStart();
    void shortRecordingsLimitTheNote_data();
    void shortRecordingsLimitTheNote();
    void concurrentRequestsShareOneLoad();
    void failedLoadStaysFailedForThatRecordingOnly();
    void damagedRecordingsAreRefused_data();
    void damagedRecordingsAreRefused();
    void missingResourceFails();
    void pitchOutsideMidiRangeIsRefused();
    void shippedRecordings_data();
    void shippedRecordings();
    void bytesFollowTheFormulas_data();
    void bytesFollowTheFormulas();
};

void TestHarmonicaSamples::choosesNearestRecording_data() {
    QTest::addColumn<int>("midi");
    QTest::addColumn<int>("recording");
    QTest::addColumn<double>("step");
    QTest::newRow("tie 50 takes the lower") << 50 << 48 << Pitch(50).frequency() / 130.735;
    QTest::newRow("62 from 60") << 62 << 60 << Pitch(62).frequency() / 261.994;
    QTest::newRow("58 from 60") << 58 << 60 << Pitch(58).frequency() / 261.994;
    QTest::newRow("A4 from 67") << 69 << 67 << 1.12206;
    QTest::newRow("100 from 96") << 100 << 96 << 1.2563;
    QTest::newRow("below the table") << 40 << 48 << Pitch(40).frequency() / 130.735;
}

void TestHarmonicaSamples::choosesNearestRecording() {
    QFETCH(int, midi);
    QFETCH(int, recording);
    QFETCH(double, step);
    QCOMPARE(HarmonicaSamples::recordingFor(midi).midi, recording);
    const ToneLayout layout =
        HarmonicaSamples::layout(Pitch(midi), false, resourceBytes(recording));
    QVERIFY2(std::abs(layout.step - step) < 1e-4, qPrintable(QString::number(layout.step, 'f', 6)));
}

void TestHarmonicaSamples::shortNoteHeaderAndEnds() {
    HarmonicaSamples samples;
    const QByteArray wav = waveOf(samples, 69, false);
    QCOMPARE(wav.size(), 44 + 2 * 20800);
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    QCOMPARE(le32(wav, 4), 41636u);
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(le32(wav, 16), 16u);
    QCOMPARE(le16(wav, 20), quint16(1));
    QCOMPARE(le16(wav, 22), quint16(1));
    QCOMPARE(le32(wav, 24), 32000u);
    QCOMPARE(le32(wav, 28), 64000u);
    QCOMPARE(le16(wav, 32), quint16(2));
    QCOMPARE(le16(wav, 34), quint16(16));
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    QCOMPARE(le32(wav, 40), 41600u);
    const auto s = samplesOf(wav);
    QCOMPARE(s.front(), 0);
    QCOMPARE(s.back(), 0);
    // The middle is the tone itself, not silence.
    QVERIFY(*std::max_element(s.begin() + 4000, s.begin() + 8000) > 1000);
}

void TestHarmonicaSamples::a4LoopNumbers() {
    const ToneLayout layout = HarmonicaSamples::layout(Pitch(69), true, resourceBytes(67));
    QCOMPARE(layout.period, 73);
    QVERIFY2(layout.start >= 4480 && layout.start <= 4552,
             qPrintable(QString::number(layout.start)));
    QCOMPARE(layout.periods, 242);
    QCOMPARE(layout.sampleCount, 17600);
    QCOMPARE(layout.crossFade, 640);

    HarmonicaSamples samples;
    const QByteArray wav = waveOf(samples, 69, true);
    QCOMPARE(wav.size(), 44 + 2 * 17600);
    QCOMPARE(le32(wav, 4), quint32(2 * 17600 + 36));
    QCOMPARE(le32(wav, 40), quint32(2 * 17600));
}

void TestHarmonicaSamples::loopEndsOnTheSampleBeforeItsStart_data() {
    QTest::addColumn<int>("midi");
    for (const int midi : {40, 50, 69, 81, 100}) {
        QTest::addRow("%d", midi) << midi;
    }
}

void TestHarmonicaSamples::loopEndsOnTheSampleBeforeItsStart() {
    QFETCH(int, midi);
    HarmonicaSamples samples;
    // Between its 5 ms rise and 75 ms fall the short note is the plain re-pitched sound.
    const auto plain = samplesOf(waveOf(samples, midi, false));
    const auto loop = samplesOf(waveOf(samples, midi, true));
    const ToneLayout layout = HarmonicaSamples::layout(
        Pitch(midi), true, resourceBytes(HarmonicaSamples::recordingFor(midi).midi));
    const int i = layout.start;
    const int n = int(loop.size());
    QCOMPARE(n, layout.sampleCount);

    // The loop starts on a rising zero crossing and continues the sound up to its cross-fade.
    QVERIFY(plain[i - 1] <= 0 && plain[i] >= 0);
    for (int j = 0; j < n - layout.crossFade && i + j < 20800 - 2400; ++j) {
        QCOMPARE(loop[j], plain[i + j]);
    }
    // Its end has faded into what precedes its start, so the jump back is seamless.
    QCOMPARE(loop[n - 1], plain[i - 1]);
    int seam = std::abs(loop[0] - loop[n - 1]);
    int steadyStep = 0;
    for (int j = 1; j < n - layout.crossFade; ++j) {
        steadyStep = std::max(steadyStep, std::abs(loop[j] - loop[j - 1]));
    }
    QVERIFY2(seam <= steadyStep,
             qPrintable(QStringLiteral("seam %1, steady %2").arg(seam).arg(steadyStep)));
}

void TestHarmonicaSamples::shortRecordingsLimitTheNote_data() {
    QTest::addColumn<int>("midi");
    QTest::addColumn<bool>("sustain");
    QTest::addColumn<int>("recordingSamples");
    QTest::addColumn<int>("expected");
    // n = ceil((N - 1) / e) when the re-pitched recording is shorter than 0.65 s.
    const double e71 = Pitch(71).frequency() / 523.547;
    QTest::newRow("short, ends with the recording")
        << 71 << false << 10000 << int(std::ceil(9999 / e71));
    QTest::newRow("short, capped at 0.65 s") << 72 << false << 40000 << 20800;
    // Sustain: T = N / (e * 32000) - 0.16, periods = floor(T * F), n = round(periods * 32000 / F).
    const double f72 = Pitch(72).frequency();
    const double e72 = f72 / 523.547;
    const int periods = int(std::floor((12000 / (e72 * 32000) - 0.16) * f72));
    QTest::newRow("sustain, below the cap")
        << 72 << true << 12000 << int(std::lround(periods * 32000 / f72));
    QTest::newRow("sustain, at least one period")
        << 72 << true << 200 << int(std::lround(32000 / f72));
}

void TestHarmonicaSamples::shortRecordingsLimitTheNote() {
    QFETCH(int, midi);
    QFETCH(bool, sustain);
    QFETCH(int, recordingSamples);
    QFETCH(int, expected);
    const QByteArray recording = sineRecording(523.547, recordingSamples);
    HarmonicaSamples samples([recording](int) -> QCoro::Task<QByteArray> { co_return recording; });
    const auto s = samplesOf(waveOf(samples, midi, sustain));
    QCOMPARE(int(s.size()), expected);
    QCOMPARE(HarmonicaSamples::layout(Pitch(midi), sustain, recording).sampleCount, expected);
    if (!sustain) {
        QCOMPARE(s.front(), 0);
        QCOMPARE(s.back(), 0);
    }
}

void TestHarmonicaSamples::concurrentRequestsShareOneLoad() {
    Gate gate;
    int loads = 0;
    HarmonicaSamples samples([&](int midi) -> QCoro::Task<QByteArray> {
        ++loads;
        co_await gate;
        co_return resourceBytes(midi);
    });
    auto first = samples.wave(Pitch(69), false);
    auto second = samples.wave(Pitch(68), true); // same recording, 67
    QCOMPARE(loads, 1);
    QCOMPARE(gate.waiting(), 1);
    QVERIFY(!first.isReady() && !second.isReady());
    gate.open();
    QVERIFY(first.isReady() && second.isReady());
    QCOMPARE(test::waitTask(std::move(first)).size(), 44 + 2 * 20800);
    QVERIFY(test::waitTask(std::move(second)).size() > 44);
    waveOf(samples, 66, false);
    QCOMPARE(loads, 1);
}

void TestHarmonicaSamples::failedLoadStaysFailedForThatRecordingOnly() {
    std::map<int, int> loads;
    HarmonicaSamples samples([&](int midi) -> QCoro::Task<QByteArray> {
        ++loads[midi];
        if (midi == 67) {
            throw OperationError(QStringLiteral("нет записи"));
        }
        co_return resourceBytes(midi);
    });
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY_THROWS_EXCEPTION(OperationError, waveOf(samples, 69, false));
        QVERIFY_THROWS_EXCEPTION(OperationError, waveOf(samples, 66, true));
    }
    QCOMPARE(loads[67], 1);
    QCOMPARE(waveOf(samples, 60, false).size(), 44 + 2 * 20800);
}

void TestHarmonicaSamples::damagedRecordingsAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray whole = resourceBytes(67);
    QTest::newRow("cut short") << whole.left(whole.size() / 3);
    QTest::newRow("header only") << whole.left(44);
    QTest::newRow("empty") << QByteArray();
}

void TestHarmonicaSamples::damagedRecordingsAreRefused() {
    QFETCH(QByteArray, bytes);
    int loads = 0;
    HarmonicaSamples samples([&](int midi) -> QCoro::Task<QByteArray> {
        ++loads;
        co_return midi == 67 ? bytes : resourceBytes(midi);
    });
    QVERIFY_THROWS_EXCEPTION(OperationError, waveOf(samples, 69, true));
    QVERIFY_THROWS_EXCEPTION(OperationError, waveOf(samples, 67, false));
    QCOMPARE(loads, 1);
    QVERIFY(waveOf(samples, 72, true).size() > 44);
}

void TestHarmonicaSamples::missingResourceFails() {
    QVERIFY_THROWS_EXCEPTION(OperationError, test::waitTask(HarmonicaSamples::loadResource(50)));
}

void TestHarmonicaSamples::pitchOutsideMidiRangeIsRefused() {
    HarmonicaSamples samples;
    QVERIFY_THROWS_EXCEPTION(RangeError, waveOf(samples, -1, true));
    QVERIFY_THROWS_EXCEPTION(RangeError, waveOf(samples, 128, false));
    QVERIFY(waveOf(samples, 0, true).size() > 44);
    QVERIFY(waveOf(samples, 127, true).size() > 44);
}

void TestHarmonicaSamples::shippedRecordings_data() {
    QTest::addColumn<int>("midi");
    QTest::addColumn<double>("frequency");
    for (const auto& recording : HarmonicaSamples::recordingTable) {
        QTest::addRow("%d", recording.midi) << recording.midi << recording.measuredFrequency;
    }
}

void TestHarmonicaSamples::shippedRecordings() {
    QFETCH(int, midi);
    QFETCH(double, frequency);
    const QByteArray bytes = test::waitTask(HarmonicaSamples::loadResource(midi));
    const int n = int((bytes.size() - 44) / 2);
    QVERIFY2(n >= 3 * 32000, "at least 3 s");
    // Mono 16-bit 32000 Hz with exactly the 44-byte header.
    QCOMPARE(bytes.left(44), HarmonicaSamples::waveHeader(n));
    QCOMPARE(bytes.size(), 44 + 2 * n);

    std::vector<double> x;
    for (const int v : samplesOf(bytes)) {
        x.push_back(v / 32768.0);
    }
    // Steady pitch over the part that loops are cut from, at the measured frequency.
    std::vector<double> cents;
    for (double t = 0.14; t < 2.75; t += 0.2) {
        const auto f = test::yinFrequency(x, 32000, std::size_t(t * 32000));
        QVERIFY2(f, qPrintable(QStringLiteral("no pitch at %1 s").arg(t)));
        cents.push_back(test::centsBetween(*f, frequency));
    }
    std::sort(cents.begin(), cents.end());
    const double median = cents[cents.size() / 2];
    QVERIFY2(std::abs(median) <= 0.5, qPrintable(QStringLiteral("%1 cents").arg(median)));
    QVERIFY2(
        cents.back() - cents.front() <= 1.0,
        qPrintable(QStringLiteral("pitch spreads %1 cents").arg(cents.back() - cents.front())));

    // No decay: the level of the loop region stays within 1 dB across the recording.
    const auto level = [&](double from, double to) {
        double sum = 0;
        for (auto k = std::size_t(from * 32000); k < std::size_t(to * 32000); ++k) {
            sum += x[k] * x[k];
        }
        return 10 * std::log10(sum / ((to - from) * 32000));
    };
    const double early = level(0.14, 0.5);
    const double late = level(2.0, 2.9);
    QVERIFY2(std::abs(early - late) <= 1.0,
             qPrintable(QStringLiteral("%1 dB against %2 dB").arg(early).arg(late)));
}

void TestHarmonicaSamples::bytesFollowTheFormulas_data() {
    QTest::addColumn<int>("midi");
    QTest::addColumn<bool>("sustain");
    for (const int midi : {0, 40, 50, 58, 62, 69, 81, 96, 100, 127}) {
        QTest::addRow("%d-false", midi) << midi << false;
        QTest::addRow("%d-true", midi) << midi << true;
    }
}

void TestHarmonicaSamples::bytesFollowTheFormulas() {
    QFETCH(int, midi);
    QFETCH(bool, sustain);
    HarmonicaSamples samples;
    const QByteArray wav = waveOf(samples, midi, sustain);
    const QByteArray expected = referenceWave(midi, sustain);
    QCOMPARE(wav.size(), expected.size());
    const auto got = samplesOf(wav);
    const auto want = samplesOf(expected);
    for (std::size_t j = 0; j < want.size(); ++j) {
        if (got[j] != want[j]) {
            QFAIL(qPrintable(
                QStringLiteral("sample %1: %2, expected %3").arg(j).arg(got[j]).arg(want[j])));
        }
    }
    QCOMPARE(wav, expected);
}

QTEST_GUILESS_MAIN(TestHarmonicaSamples)
#include "test_harmonica_samples.moc"
