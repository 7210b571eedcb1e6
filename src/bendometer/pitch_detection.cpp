#include "bendometer/pitch_detection.h"

#include "bendometer/difference_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace reedwise {

namespace {

constexpr double levelGate = 0.008;   // about -42 dBFS
constexpr double dipThreshold = 0.15; // first normalised difference below this is the period
constexpr int lowestRate = 8000;
constexpr int lagBlock = differenceLagBlock;
const DifferenceKernel differences = fastestDifferenceKernel();

// The cumulative mean normalised difference c(tau), computed lazily in blocks of lags:
// c(tau) depends only on the lags up to tau, so the search stops computing once it has its
// answer.
class NormalisedDifference {
public:
    NormalisedDifference(const std::vector<double>& x, int window, int maxLag)
        : m_x(x.data())
        , m_window(window)
        , m_maxLag(maxLag)
        , m_c(std::size_t(maxLag) + 1, 1.0) {}

    double operator()(int tau) {
        while (m_computed < tau)
            computeBlock();
        return m_c[std::size_t(tau)];
    }

private:
    void computeBlock() {
        const int first = m_computed + 1;
        const int count = std::min(lagBlock, m_maxLag - m_computed);
        double d[lagBlock];
        differences(m_x, m_window, first, count, d);
        for (int l = 0; l < count; ++l) {
            const int tau = first + l;
            m_running += d[l];
            m_c[std::size_t(tau)] = m_running > 0 ? d[l] * tau / m_running : 1.0;
        }
        m_computed += count;
    }

    const double* m_x;
    int m_window;
    int m_maxLag;
    std::vector<double> m_c;
    int m_computed = 0;
    double m_running = 0;
};

} // namespace

int frameSampleCount(int sampleRate) {
    return int(std::ceil(double(sampleRate) * 2048.0 / 24000.0));
}

bool isDetectableFrequency(double value) {
    return std::isfinite(value) && value >= 45.0 && value <= 4000.0;
}

std::optional<double> detectFrequency(const QByteArray& pcm, int sampleRate) {
    if (sampleRate < lowestRate)
        return std::nullopt;
    const int n = frameSampleCount(sampleRate);
    if (std::int64_t(pcm.size()) != 2 * std::int64_t(n))
        return std::nullopt;

    std::vector<double> x(static_cast<std::size_t>(n));
    const auto* bytes = reinterpret_cast<const unsigned char*>(pcm.constData());
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const auto sample = std::int16_t(std::uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        x[std::size_t(i)] = sample / 32768.0;
        sum += x[std::size_t(i)];
    }
    const double mean = sum / n;
    double squares = 0;
    for (double& v : x) {
        v -= mean;
        squares += v * v;
    }
    if (std::sqrt(squares / n) < levelGate)
        return std::nullopt;

    const int maxLag = sampleRate / 45 + 2;
    const int window = n - maxLag;
    const int minLag = sampleRate / 4000;
    NormalisedDifference c(x, window, maxLag);

    int tau = minLag;
    while (tau < maxLag && !(c(tau) < dipThreshold))
        ++tau;
    if (tau >= maxLag)
        return std::nullopt;
    while (tau + 1 < maxLag && c(tau + 1) < c(tau))
        ++tau;

    const double a = c(tau - 1);
    const double b = c(tau);
    const double e = c(tau + 1);
    const double denominator = a - 2 * b + e;
    const double shift = std::abs(denominator) > 1e-12 ? (a - e) * 0.5 / denominator : 0.0;
    const double f = sampleRate / (tau + shift);
    if (!isDetectableFrequency(f))
        return std::nullopt;
    return f;
}

std::optional<double> detectFrame(const DetectionRequest& request) {
    return detectFrequency(request.pcm, request.sampleRate);
}

Pitch DetectedPitch::nearest() const {
    const double m = 69.0 + 12.0 * std::log(m_frequency / m_a4Frequency) / std::log(2.0);
    // Clamp in floating point first so that huge or non-finite values convert safely.
    const double clamped = std::isnan(m) ? 0.0 : std::clamp(m, 0.0, 127.0);
    const int low = int(std::floor(clamped));
    const int high = int(std::ceil(clamped));
    const double fLow = m_a4Frequency * std::pow(2.0, (low - 69) / 12.0);
    const double fHigh = m_a4Frequency * std::pow(2.0, (high - 69) / 12.0);
    return Pitch(m_frequency > (fLow + fHigh) / 2 ? high : low);
}

double DetectedPitch::centsFrom(Pitch pitch) const {
    const double target = m_a4Frequency * std::pow(2.0, (pitch.midi() - 69) / 12.0);
    return 1200.0 * std::log2(m_frequency / target);
}

double DetectedPitch::percentFrom(Pitch pitch) const {
    const double target = m_a4Frequency * std::pow(2.0, (pitch.midi() - 69) / 12.0);
    return (m_frequency / target - 1.0) * 100.0;
}

} // namespace reedwise
