#pragma once

#include "bendometer/pitch_detection.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace reedwise::test {

struct Partial {
    double ratio;     // multiple of the fundamental
    double amplitude; // linear, full scale 1.0
};

// Sum of partials of f0 at the given rate, `count` samples from `phase` (seconds).
inline std::vector<double> tone(double f0, int rate, int count,
                                const std::vector<Partial>& partials, double start = 0.0) {
    std::vector<double> x(static_cast<std::size_t>(count), 0.0);
    for (int i = 0; i < count; ++i) {
        const double t = start + double(i) / rate;
        for (const Partial& p : partials)
            x[i] += p.amplitude * std::sin(2 * std::numbers::pi * f0 * p.ratio * t);
    }
    return x;
}

inline std::vector<double> sine(double f, int rate, int count, double amplitude = 0.5) {
    return tone(f, rate, count, {{1.0, amplitude}});
}

// Adds white noise so that the signal-to-noise ratio is `snrDb`.
inline void addNoise(std::vector<double>& x, double snrDb, std::mt19937& rng) {
    double power = 0;
    for (double v : x)
        power += v * v;
    power /= double(x.size());
    const double sigma = std::sqrt(power / std::pow(10.0, snrDb / 10.0));
    std::normal_distribution<double> noise(0.0, sigma);
    for (double& v : x)
        v += noise(rng);
}

// Signed 16-bit little-endian, clipped to full scale.
inline QByteArray toPcm(const std::vector<double>& x) {
    QByteArray out(qsizetype(x.size()) * 2, Qt::Uninitialized);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const long v = std::clamp(std::lround(x[i] * 32768.0), -32768L, 32767L);
        qToLittleEndian(qint16(v), out.data() + 2 * i);
    }
    return out;
}

inline QByteArray framePcm(const std::vector<double>& x) {
    return toPcm(x);
}

} // namespace reedwise::test
