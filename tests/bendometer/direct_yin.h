/*
 * Decodes one frame of little-endian 16-bit samples, removes its mean and takes the first deep dip
 * of the normalised difference as the period. The dip is then placed between whole lags by a
 * parabola. The result is empty for a low rate, a wrong byte count, a quiet frame, no dip, or a
 * frequency outside 45 to 4000 Hz.
 */
#pragma once

#include "bendometer/pitch_detection.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace reedwise::test {

// The detector written out plainly, every lag computed, as the reference the fast one must
// match.
inline std::optional<double> directDetectFrequency(const QByteArray& pcm, int sampleRate) {
    if (sampleRate < 8000)
        return std::nullopt;
    // The frame lasts the same time at each rate, rounded up: 2048 samples at 24000 Hz, 3764 at
    // 44100 Hz.
    const int n = int(std::ceil(double(sampleRate) * 2048.0 / 24000.0));
    if (std::int64_t(pcm.size()) != 2 * std::int64_t(n))
        return std::nullopt;
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto lo = std::uint16_t(static_cast<unsigned char>(pcm[2 * i]));
        const auto hi = std::uint16_t(static_cast<unsigned char>(pcm[2 * i + 1]));
        x[i] = std::int16_t(std::uint16_t(lo | (hi << 8))) / 32768.0;
    }
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    const double mean = sum / n;
    for (int i = 0; i < n; ++i)
        x[i] -= mean;
    double squares = 0;
    for (int i = 0; i < n; ++i)
        squares += x[i] * x[i];
    if (std::sqrt(squares / n) < 0.008)
        return std::nullopt;

    const int maxLag = sampleRate / 45 + 2;
    // Keeps x[j + tau] inside the frame at the longest lag: at 24000 Hz maxLag is 535 and w is
    // 1513.
    const int w = n - maxLag;
    std::vector<double> c(static_cast<std::size_t>(maxLag) + 1, 1.0);
    double running = 0;
    for (int tau = 1; tau <= maxLag; ++tau) {
        double d = 0;
        for (int j = 0; j < w; ++j) {
            const double diff = x[j] - x[j + tau];
            d += diff * diff;
        }
        running += d;
        c[tau] = running > 0 ? d * tau / running : 1.0;
    }
    const int minLag = sampleRate / 4000;
    int tau = -1;
    // Stopping short of maxLag leaves c[tau + 1] readable for the parabola.
    for (int t = minLag; t < maxLag; ++t) {
        if (c[t] < 0.15) {
            tau = t;
            break;
        }
    }
    if (tau < 0)
        return std::nullopt;
    while (tau + 1 < maxLag && c[tau + 1] < c[tau])
        ++tau;
    const double a = c[tau - 1], b = c[tau], e = c[tau + 1];
    const double den = a - 2 * b + e;
    const double shift = std::fabs(den) > 1e-12 ? (a - e) * 0.5 / den : 0.0;
    const double f = sampleRate / (tau + shift);
    // The lag limits are whole numbers, so they are looser than the band: lag 11 at 44100 Hz is
    // about 4009 Hz and is refused here.
    if (!(std::isfinite(f) && f >= 45.0 && f <= 4000.0))
        return std::nullopt;
    return f;
}

} // namespace reedwise::test
