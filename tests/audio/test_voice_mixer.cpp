// The output's mixing and decoding, without a sound server: frame-exact starts, seamless
// loops, the stepped fade, gain changes, and WAV files good and bad.
#include "audio/harmonica_samples.h"
#include "platform/voice_mixer.h"
#include "platform/wave_pcm.h"
#include "services/errors.h"

#include <QtEndian>
#include <QtTest>

#include <numeric>

using namespace reedwise;

namespace {

VoiceMixer::Pcm pcm(std::vector<float> samples) {
    return std::make_shared<const std::vector<float>>(std::move(samples));
}

std::vector<float> mixed(const VoiceMixer& mixer, SampleTime from, int count) {
    std::vector<float> out(std::size_t(count), -9.0f);
    mixer.render(from, out.data(), count);
    return out;
}

QByteArray wave(int rate, int channels, const QList<qint16>& samples) {
    QByteArray data;
    for (const qint16 s : samples) {
        char bytes[2];
        qToLittleEndian(s, bytes);
        data.append(bytes, 2);
    }
    QByteArray header = HarmonicaSamples::waveHeader(int(samples.size() / channels));
    qToLittleEndian<quint16>(quint16(channels), header.data() + 22);
    qToLittleEndian<quint32>(quint32(rate), header.data() + 24);
    qToLittleEndian<quint32>(quint32(data.size()), header.data() + 40);
    return header + data;
}

} // namespace

class TestVoiceMixer : public QObject {
    Q_OBJECT
private slots:
    // A note starts on its frame, and a loop runs on across its seam without a missing or
    // repeated sample.
    void startsOnItsFrameAndLoopsSeamlessly() {
        VoiceMixer mixer;
        mixer.add(pcm({1, 2, 3}), true, 5, 1.0f);
        QCOMPARE(mixed(mixer, 0, 12), (std::vector<float>{0, 0, 0, 0, 0, 1, 2, 3, 1, 2, 3, 1}));
        // Mixing again from any frame gives the same samples: a rewrite of the queue is exact.
        QCOMPARE(mixed(mixer, 7, 5), (std::vector<float>{3, 1, 2, 3, 1}));
        QCOMPARE(mixed(mixer, 1000, 2), (std::vector<float>{3, 1})); // 995 % 3 == 2
        QCOMPARE(mixer.endOf(1), std::nullopt);
    }

    // A note played once ends with its data; two notes add up.
    void onceEndsWithItsDataAndVoicesAdd() {
        VoiceMixer mixer;
        const int first = mixer.add(pcm({1, 1, 1}), false, 0, 0.5f);
        mixer.add(pcm({2, 2}), false, 2, 1.0f);
        QCOMPARE(mixed(mixer, 0, 6), (std::vector<float>{0.5, 0.5, 2.5, 2, 0, 0}));
        QCOMPARE(mixer.endOf(first), std::optional<SampleTime>(3));
        QVERIFY(mixer.soundsFrom(3));
        QVERIFY(!mixer.soundsFrom(4));
        mixer.forgetBefore(4);
        QCOMPARE(mixer.voiceCount(), 0);
    }

    // 20 equal steps of 32 frames (1 ms at 32 kHz), from 95 % of the gain down to 0, then
    // silence for good.
    void fadeStepsDownOnTheClock() {
        VoiceMixer mixer;
        const int voice = mixer.add(pcm(std::vector<float>(100, 1.0f)), true, 0, 0.8f);
        mixer.fadeOut(voice, 64, 20, 32);
        const std::vector<float> out = mixed(mixer, 0, 64 + 20 * 32 + 32);
        for (int k = 0; k < 64; ++k) {
            QCOMPARE(out[std::size_t(k)], 0.8f);
        }
        for (int step = 0; step < 20; ++step) {
            const float level = 0.8f * float(19 - step) / 20.0f;
            for (int k = 0; k < 32; ++k) {
                QCOMPARE(out[std::size_t(64 + step * 32 + k)], level);
            }
        }
        for (std::size_t k = 64 + 640; k < out.size(); ++k) {
            QCOMPARE(out[k], 0.0f);
        }
        QCOMPARE(mixer.endOf(voice), std::optional<SampleTime>(704));
        // A second fade later cannot bring it back.
        mixer.fadeOut(voice, 800, 20, 32);
        QCOMPARE(mixer.endOf(voice), std::optional<SampleTime>(704));
    }

    // A change applies from its frame on and leaves what came before as it was.
    void gainAndEndApplyFromTheirFrame() {
        VoiceMixer mixer;
        const int voice = mixer.add(pcm(std::vector<float>(10, 1.0f)), false, 0, 1.0f);
        mixer.setGain(voice, 3, 0.25f);
        mixer.end(voice, 6);
        QCOMPARE(mixed(mixer, 0, 8), (std::vector<float>{1, 1, 1, 0.25, 0.25, 0.25, 0, 0}));
        QVERIFY(mixer.sounds(voice, 5));
        QVERIFY(!mixer.sounds(voice, 6));
    }

    // A note overtaken before its start is never heard.
    void noteFadedBeforeItsStartStaysSilent() {
        VoiceMixer mixer;
        const int voice = mixer.add(pcm({1, 1, 1, 1}), false, 10, 1.0f);
        mixer.fadeOut(voice, 4, 20, 32);
        QCOMPARE(mixed(mixer, 0, 20), std::vector<float>(20, 0.0f));
        QVERIFY(!mixer.soundsFrom(voice, 0));
    }

    void decodesPlainWaves_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::vector<float>>("samples");
        QTest::newRow("mono") << wave(32000, 1, {0, 16384, -32768})
                              << std::vector<float>{0, 0.5f, -1};
        QTest::newRow("stereo, averaged")
            << wave(32000, 2, {16384, 0, -16384, -16384}) << std::vector<float>{0.25f, -0.5f};
        QTest::newRow("no samples") << wave(32000, 1, {}) << std::vector<float>{};
    }
    void decodesPlainWaves() {
        QFETCH(QByteArray, bytes);
        QFETCH(std::vector<float>, samples);
        QCOMPARE(WavePcm::decode(bytes, 32000, QStringLiteral("t.wav")), samples);
    }

    void refusesWhatItCannotPlay_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        const QByteArray good = wave(32000, 1, {1, 2, 3, 4});
        QTest::newRow("not a WAV") << QByteArray(400, 'x') << QStringLiteral("damaged");
        QTest::newRow("cut short") << good.left(good.size() - 2) << QStringLiteral("damaged");
        QTest::newRow("header only") << good.left(36) << QStringLiteral("damaged");
        QTest::newRow("another rate") << wave(44100, 1, {1, 2}) << QStringLiteral("unsupported");
    }
    void refusesWhatItCannotPlay() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        try {
            WavePcm::decode(bytes, 32000, QStringLiteral("bad.wav"));
            QFAIL("decoded");
        } catch (const OperationError& error) {
            QVERIFY2(error.message().contains(says) && error.message().contains("bad.wav"),
                     qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestVoiceMixer)
#include "test_voice_mixer.moc"
