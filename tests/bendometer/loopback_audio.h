#pragma once

#include "audio/harmonica_samples.h"
#include "support/wait_task.h"

#include <QByteArray>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <cmath>

namespace reedwise::test {

// Sound for the loopback microphone of the test environment: WAV data played into its
// null sink with paplay.
class LoopbackAudio {
public:
    static QString sink() { return qEnvironmentVariable("REEDWISE_TEST_SINK"); }

    // A shipped recording rendered at `midi` as a sustained loop, repeated to `seconds`, and
    // played `cents` away from it by changing the rate in the header.
    static QByteArray harmonica(int midi, double cents, double seconds) {
        HarmonicaSamples samples;
        const QByteArray loop = waitTask(samples.wave(Pitch(midi), true));
        const QByteArray body = loop.mid(HarmonicaSamples::headerSize);
        QByteArray pcm;
        const qsizetype wanted = 2 * qsizetype(seconds * HarmonicaSamples::sampleRate);
        while (pcm.size() < wanted)
            pcm += body;
        return withRate(pcm, playbackRate(cents));
    }

    // The header rate that plays 32000 Hz material `cents` away, and the exact ratio it gives.
    static int playbackRate(double cents) {
        return int(std::lround(HarmonicaSamples::sampleRate * std::pow(2.0, cents / 1200)));
    }
    static double playedRatio(double cents) {
        return double(playbackRate(cents)) / HarmonicaSamples::sampleRate;
    }

    static QByteArray withRate(const QByteArray& pcm, int rate) {
        QByteArray wav = HarmonicaSamples::waveHeader(int(pcm.size() / 2)) + pcm;
        qToLittleEndian<quint32>(quint32(rate), wav.data() + 24);
        qToLittleEndian<quint32>(quint32(2 * rate), wav.data() + 28);
        return wav;
    }

    static QByteArray silence(double seconds) {
        return QByteArray(2 * qsizetype(seconds * HarmonicaSamples::sampleRate), '\0');
    }

    // Starts playing; the process ends when the sound has been played.
    void play(const QByteArray& wav) {
        const QString path = m_dir.filePath(QStringLiteral("tone%1.wav").arg(++m_count));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(wav);
        file.close();
        m_player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_player.start(QStringLiteral("paplay"), {QStringLiteral("--device=") + sink(),
                                                  QStringLiteral("--latency-msec=10"), path});
        m_player.waitForStarted();
    }

    // Keeps the event loop running meanwhile.
    bool waitForEnd(int ms = 15000) {
        if (m_player.state() == QProcess::NotRunning)
            return true;
        QEventLoop loop;
        QObject::connect(&m_player, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        return m_player.state() == QProcess::NotRunning;
    }
    ~LoopbackAudio() {
        if (m_player.state() != QProcess::NotRunning) {
            m_player.kill();
            m_player.waitForFinished();
        }
    }

private:
    QTemporaryDir m_dir;
    QProcess m_player;
    int m_count = 0;
};

} // namespace reedwise::test
