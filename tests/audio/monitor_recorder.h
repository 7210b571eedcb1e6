#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QtEndian>

#include <cmath>
#include <vector>

namespace reedwise::test {

// Records what the test sound server's sink plays (its monitor, through parec) as mono
// 16-bit at 32000 Hz, and remembers when each piece arrived, so that a sample can be
// put on the same clock as the calls that made it. A sample's time is taken as its
// arrival, less the samples after it in the same piece: the capture delay is not
// subtracted, so times come out late, never early.
class MonitorRecorder {
public:
    static constexpr int rate = 32000;

    explicit MonitorRecorder(const QElapsedTimer& clock)
        : m_clock(clock) {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
    }
    ~MonitorRecorder() { stop(); }

    bool start(const QString& monitor) {
        m_process.start(QStringLiteral("parec"),
                        {QStringLiteral("-d"), monitor, QStringLiteral("--format=s16le"),
                         QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--channels=1"),
                         QStringLiteral("--raw"), QStringLiteral("--latency-msec=5"),
                         QStringLiteral("--process-time-msec=2")});
        return m_process.waitForStarted(5000);
    }
    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(2000)) {
                m_process.kill();
                m_process.waitForFinished(2000);
            }
        }
    }

    const std::vector<double>& samples() const { return m_samples; }
    std::size_t size() const { return m_samples.size(); }

    // Milliseconds on the test's clock at which sample index was played (late by the capture
    // delay).
    double timeOf(std::size_t index) const {
        for (const auto& piece : m_pieces) {
            if (index < piece.end) {
                return piece.arrivalMs - double(piece.end - index) * 1000.0 / rate;
            }
        }
        return m_pieces.empty() ? 0 : m_pieces.back().arrivalMs;
    }
    // The first sample captured at or after the given time on the test's clock.
    std::size_t indexAt(double ms) const {
        for (const auto& piece : m_pieces) {
            if (piece.arrivalMs >= ms) {
                const double back = (piece.arrivalMs - ms) * rate / 1000.0;
                return piece.end > std::size_t(back) ? piece.end - std::size_t(back) : 0;
            }
        }
        return m_samples.size();
    }

    // First sample at or after from whose level exceeds threshold (full scale 1), or -1.
    long firstAudible(std::size_t from, double threshold = 0.002) const {
        for (std::size_t k = from; k < m_samples.size(); ++k) {
            if (std::abs(m_samples[k]) > threshold) {
                return long(k);
            }
        }
        return -1;
    }
    // Last audible sample in [from, to), or -1.
    long lastAudible(std::size_t from, std::size_t to, double threshold = 0.002) const {
        for (std::size_t k = std::min(to, m_samples.size()); k-- > from;) {
            if (std::abs(m_samples[k]) > threshold) {
                return long(k);
            }
        }
        return -1;
    }

private:
    struct Piece {
        std::size_t end;
        double arrivalMs;
    };

    void read() {
        m_pending += m_process.readAllStandardOutput();
        const qsizetype whole = m_pending.size() / 2 * 2;
        for (qsizetype at = 0; at < whole; at += 2) {
            m_samples.push_back(qFromLittleEndian<qint16>(m_pending.constData() + at) / 32768.0);
        }
        m_pending.remove(0, whole);
        m_pieces.push_back({m_samples.size(), m_clock.nsecsElapsed() / 1e6});
    }

    const QElapsedTimer& m_clock;
    QProcess m_process;
    QByteArray m_pending;
    std::vector<double> m_samples;
    std::vector<Piece> m_pieces;
};

} // namespace reedwise::test
