/*
 * Finds the period of a signal by comparing it with a shifted copy of itself. A 1024-sample window
 * gives a coarse lag, and a 2048-sample window then looks near a multiple of that lag for a finer
 * one. A separate helper turns two frequencies into a signed distance in cents.
 */
#pragma once

#include <cmath>
#include <optional>
#include <vector>

namespace reedwise::test {

// Plain YIN on one frame, refined on the difference dip near a multiple of the period
// (the interpolation error is divided by that multiple). Empty when no periodic sound.
inline std::optional<double> yinFrequency(const std::vector<double>& x, int rate, std::size_t start,
                                          double minHz = 100, double maxHz = 2500) {
    const int width = 1024;
    const int tauMin = int(rate / maxHz);
    const int tauMax = int(rate / minHz) + 2;
    const auto difference = [&](std::size_t from, int w, int tau) {
        double sum = 0;
        for (int j = 0; j < w; ++j) {
            const double d = x[from + j] - x[from + j + tau];
            sum += d * d;
        }
        return sum;
    };
    const int refineWidth = 2048;
    if (start + refineWidth + 2 * 1600 + 4 > x.size()) {
        return std::nullopt;
    }
    std::vector<double> cmnd(tauMax + 2, 1.0);
    double running = 0;
    for (int tau = 1; tau <= tauMax + 1; ++tau) {
        const double d = difference(start, width, tau);
        running += d;
        // Dividing by the mean difference so far makes the 0.15 threshold independent of loudness;
        // a constant signal keeps running at 0 and stays at 1.
        cmnd[tau] = running > 0 ? d * tau / running : 1.0;
    }
    int best = -1;
    for (int tau = tauMin; tau <= tauMax; ++tau) {
        if (cmnd[tau] < 0.15) {
            // The first dip under the threshold wins, followed down to its bottom, so that a
            // multiple of the period is not taken instead.
            while (tau + 1 <= tauMax && cmnd[tau + 1] < cmnd[tau]) {
                ++tau;
            }
            best = tau;
            break;
        }
    }
    if (best < 0) {
        return std::nullopt;
    }
    const auto vertex = [](double a, double b, double c) {
        const double den = a - 2 * b + c;
        return den == 0 ? 0.0 : 0.5 * (a - c) / den;
    };
    const double coarse = best + vertex(cmnd[best - 1], cmnd[best], cmnd[best + 1]);
    // For 440 Hz at 48000 Hz, coarse is about 109.09, so k is 13 and t starts at 1418.
    const int k = std::max(1, int(1500 / coarse));
    int t = int(std::lround(k * coarse));
    double dm = difference(start, refineWidth, t - 1), d0 = difference(start, refineWidth, t),
           dp = difference(start, refineWidth, t + 1);
    // The error of coarse grows k times, so t may start beside the dip and walks downhill, at most
    // 8 steps.
    for (int guard = 0; guard < 8 && (dm < d0 || dp < d0); ++guard) {
        t += dm < d0 ? -1 : 1;
        dm = difference(start, refineWidth, t - 1);
        d0 = difference(start, refineWidth, t);
        dp = difference(start, refineWidth, t + 1);
    }
    return rate * k / (t + vertex(dm, d0, dp));
}

inline double centsBetween(double f, double reference) {
    return 1200.0 * std::log2(f / reference);
}

} // namespace reedwise::test
