#pragma once

// The audio clock of the latency benchmarks: every chunk the program captures is stamped with
// its arrival, and a burst's onset (the first sample above 1 % of full scale after 0.3 s of
// quiet) is dated by the arrival of its chunk less the audio that follows it in that chunk.
#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace reedwise::bench {

// The bursts both latency benchmarks play into the microphone's sink.
inline constexpr int bursts = 30;
inline constexpr double toneSeconds = 0.4;
inline constexpr double gapSeconds = 0.6;

class CaptureClock {
public:
    explicit CaptureClock(const QElapsedTimer& clock, int rate = 24000)
        : m_clock(clock)
        , m_rate(rate) {}

    void add(const QByteArray& chunk) {
        m_captured += chunk;
        m_chunks.push_back({m_clock.nsecsElapsed(), m_captured.size() / 2});
    }

    // Onset times on the clock, in nanoseconds.
    std::vector<double> onsetsNs() const {
        const auto* s = reinterpret_cast<const qint16*>(m_captured.constData());
        const qsizetype count = m_captured.size() / 2;
        std::vector<double> onsets;
        qsizetype quiet = 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (std::abs(s[i]) < 328) {
                ++quiet;
                continue;
            }
            if (quiet >= qsizetype(0.3 * m_rate)) {
                const auto chunk = std::lower_bound(
                    m_chunks.begin(), m_chunks.end(), i + 1,
                    [](const Chunk& c, qsizetype sample) { return c.endSample < sample; });
                onsets.push_back(double(chunk->arrivedNs) -
                                 double(chunk->endSample - 1 - i) * 1e9 / m_rate);
            }
            quiet = 0;
        }
        return onsets;
    }

    std::size_t chunkCount() const { return m_chunks.size(); }
    // Median samples per chunk.
    qsizetype medianChunk() const {
        std::vector<qsizetype> sizes;
        for (std::size_t i = 1; i < m_chunks.size(); ++i) {
            sizes.push_back(m_chunks[i].endSample - m_chunks[i - 1].endSample);
        }
        std::sort(sizes.begin(), sizes.end());
        return sizes.empty() ? 0 : sizes[sizes.size() / 2];
    }

private:
    struct Chunk {
        qint64 arrivedNs;
        qsizetype endSample; // samples captured up to and including this chunk
    };

    const QElapsedTimer& m_clock;
    int m_rate;
    QByteArray m_captured;
    std::vector<Chunk> m_chunks;
};

// The first time in a sorted list at or after `from`, or none.
inline std::optional<double> firstAfter(const std::vector<qint64>& times, double from) {
    const auto it = std::lower_bound(times.begin(), times.end(), from,
                                     [](qint64 t, double f) { return double(t) < f; });
    return it == times.end() ? std::nullopt : std::optional<double>(double(*it));
}

inline double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace reedwise::bench
