#include "bendometer/pitch_detection.h"

#include "bendometer/difference_kernels.h"
#include "bendometer/fft_correlation.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace reedwise {

namespace {

constexpr double levelGate = 0.008;   // about -42 dBFS
constexpr double dipThreshold = 0.15; // first normalised difference below this is the period
constexpr int lowestRate = 8000;
constexpr int lagBlock = differenceLagBlock;
constexpr double unitRoundoff = 0x1p-53;
// Below this the parabola is taken as flat and the dip's own lag is the answer.
constexpr double flatParabola = 1e-12;
// The widest spread of the frequency that an answer from the FFT's bounds may have.
constexpr double frequencySpread = 1e-10;
constexpr int settleStep = 4 * lagBlock;
const DifferenceKernel differences = fastestDifferenceKernel();

// c(tau) with the range that every computation of it correct to rounding falls in: the
// plain sums, the vectorised ones and exact arithmetic. Direct sums are taken as exact
// (low == value == high).
struct Bounded {
    double value;
    double low;
    double high;
};

// The cumulative mean normalised difference c(tau), computed lazily in blocks of lags:
// c(tau) depends only on the lags up to tau, so the search stops computing once it has its
// answer. Lags past the limit are not computed; asking for one yields nothing.
class NormalisedDifference {
public:
    NormalisedDifference(const std::vector<double>& x, int window, int maxLag)
        : m_x(x.data())
        , m_window(window)
        , m_maxLag(maxLag)
        , m_limit(maxLag)
        , m_c(std::size_t(maxLag) + 1, 1.0)
        , m_d(std::size_t(maxLag) + 1, 0.0) {}

    void setLimit(int limit) { m_limit = std::clamp(limit, 0, m_maxLag); }
    int computed() const { return m_computed; }
    // d(tau) for the lags computed so far.
    const std::vector<double>& computedDifferences() const { return m_d; }
    // The sum of d over the lags computed so far.
    double running() const { return m_running; }

    std::optional<Bounded> at(int tau) {
        if (tau > m_limit)
            return std::nullopt;
        while (m_computed < tau)
            computeBlock();
        const double c = m_c[std::size_t(tau)];
        return Bounded{c, c, c};
    }
    bool sharpen(int) { return false; }
    bool settle(int) { return false; }
    int skipAbove(int tau) const { return tau; }
    std::optional<std::array<Bounded, 3>> dip(int tau, int) {
        const auto a = at(tau - 1), b = at(tau), e = at(tau + 1);
        if (!a || !b || !e)
            return std::nullopt;
        return std::array{*a, *b, *e};
    }

private:
    void computeBlock() {
        const int first = m_computed + 1;
        const int count = std::min(lagBlock, m_limit - m_computed);
        double d[lagBlock];
        differences(m_x, m_window, first, count, d);
        for (int l = 0; l < count; ++l) {
            const int tau = first + l;
            m_running += d[l];
            m_c[std::size_t(tau)] = m_running > 0 ? d[l] * tau / m_running : 1.0;
            m_d[std::size_t(tau)] = d[l];
        }
        m_computed += count;
    }

    const double* m_x;
    int m_window;
    int m_maxLag;
    int m_limit;
    std::vector<double> m_c;
    std::vector<double> m_d;
    int m_computed = 0;
    double m_running = 0;
};

// c(tau) for the lags past the direct ones, from d(tau) = sum x[j]^2 + sum x[j+tau]^2
// - 2 sum x[j] x[j+tau] with the correlation through the FFT, each value with a bound on its
// error. The bound is a hundred times the worst case of its parts: the FFT's error on a
// correlation (of the order of log2(size) u times the energy), the running sums of squares
// and the plain algorithm's own sums (each under n u times the energy).
//
// Where a decision cannot be settled within the bounds, the lag is first summed directly
// ("sharpened"), which leaves only the error of the running sum; if that does not do, every
// lag up to it is summed directly ("settled"), after which its c is the direct path's own.
class FftDifference {
public:
    FftDifference(const std::vector<double>& x, double energy, int window, int maxLag,
                  NormalisedDifference& direct)
        : m_x(x.data())
        , m_window(window)
        , m_maxLag(maxLag)
        , m_direct(direct)
        , m_first(direct.computed() + 1)
        , m_settled(direct.computed())
        , m_d(std::make_unique_for_overwrite<double[]>(std::size_t(maxLag) + 1))
        , m_running(std::make_unique_for_overwrite<double[]>(std::size_t(maxLag) + 1))
        , m_above(std::make_unique_for_overwrite<unsigned char[]>(std::size_t(maxLag) + 1))
        , m_sharp(std::size_t(maxLag) + 1, false) {
        const int n = int(x.size());
        const FftCorrelation& fft = FftCorrelation::forFrame(n);
        double* d = m_d.get();
        fft.correlate(m_x, n, window, maxLag, d);
        m_lagError = 100.0 * (n + 4.0 * std::log2(double(fft.size()))) * unitRoundoff * energy;

        double head[4] = {};
        int j = 0;
        for (; j + 4 <= window; j += 4)
            for (int k = 0; k < 4; ++k)
                head[k] += m_x[j + k] * m_x[j + k];
        for (; j < window; ++j)
            head[0] += m_x[j] * m_x[j];
        const double headSquares = (head[0] + head[1]) + (head[2] + head[3]);
        // tail = sum of x[j + tau]^2 over j < window, slid along one sample per lag
        double tail = headSquares;
        for (int tau = 1; tau <= maxLag; ++tau) {
            tail += m_x[tau - 1 + window] * m_x[tau - 1 + window] - m_x[tau - 1] * m_x[tau - 1];
            if (tau >= m_first)
                d[tau] = headSquares + tail - 2.0 * d[tau];
        }

        // A note that starts late in the frame, after digital silence, leaves the first
        // lags' differences exactly zero, which no FFT can tell from its rounding noise.
        int silent = 1;
        while (silent < n && m_x[silent] == m_x[0])
            ++silent;
        const int zeroLags = std::min(silent - window, maxLag);
        for (int tau = m_first; tau <= zeroLags; ++tau) {
            d[tau] = 0.0;
            m_sharp[std::size_t(tau)] = true;
        }
        m_settled = std::max(m_settled, zeroLags);
        accumulate(m_first);

        // Which lags lie above the threshold for certain, in one pass without branches or
        // divisions, so that the search skips them without building their bounds one by one:
        // low >= threshold with low = (d - error) tau / (running + running error), the products
        // rounded down by 16 u.
        for (int tau = m_first; tau <= maxLag; ++tau) {
            const double error = runningError(tau);
            const double low = std::max(0.0, d[tau] - m_lagError) * tau * (1 - 16 * unitRoundoff);
            m_above[std::size_t(tau)] =
                (m_running[tau] > 2 * error) & (low >= dipThreshold * (m_running[tau] + error));
        }
    }

    // Lags up to here are the direct path's, exactly.
    int settled() const { return m_settled; }
    // The first lag taken from the FFT, and d(tau) from it on, to within the bound.
    int first() const { return m_first; }
    double difference(int tau) const { return std::max(m_d[std::size_t(tau)], 0.0); }
    bool settledAny() const { return m_settledAny; }

    std::optional<Bounded> at(int tau) {
        if (tau < m_first)
            return m_direct.at(tau);
        const auto i = std::size_t(tau);
        const double d = m_d[i];
        const double running = m_running[i];
        if (tau <= m_settled) {
            const double c = running > 0 ? d * tau / running : 1.0;
            return Bounded{c, c, c};
        }
        const double dError = m_sharp[i] ? directRelativeError() * d : m_lagError;
        const double error = runningError(tau);
        if (!(running > 2 * error))
            return Bounded{running > 0 ? std::max(d, 0.0) * tau / running : 1.0, 0.0,
                           std::numeric_limits<double>::infinity()};
        // 1 / (running +- error) lies within (1 -+ 2 relative) / running, which saves two
        // divisions a lag; the margin of 16 u covers the rounding of these products and of
        // the plain algorithm's c(tau).
        const double scale = tau / running;
        const double relative = error / running;
        const double value = std::max(d, 0.0) * scale;
        const double low =
            std::max(0.0, d - dError) * scale * (1 - relative) * (1 - 16 * unitRoundoff);
        const double high = (d + dError) * scale * (1 + 2 * relative) * (1 + 16 * unitRoundoff);
        return Bounded{value, std::min(value, low), std::max(value, high)};
    }

    // c(tau - 1), c(tau) and c(tau + 1), all three summed directly, for the refinement.
    // Their running sums share the error of the sum up to tau - 1, which moves the three
    // together and barely moves the parabola: it is taken as one offset, side (-1, 0 or 1)
    // times that error, and only the rest of each value's error goes into its bounds.
    std::optional<std::array<Bounded, 3>> dip(int tau, int side) {
        const bool shared = tau - 1 > m_settled;
        const double common = shared ? runningError(tau - 1) : 0.0;
        std::array<Bounded, 3> out{};
        for (int k = 0; k < 3; ++k) {
            const int t = tau - 1 + k;
            if (t <= m_settled || t < m_first) {
                out[std::size_t(k)] = *at(t);
                continue;
            }
            const auto i = std::size_t(t);
            const double running = m_running[i] + side * common;
            // The lags after tau - 1 and a few more roundings of the sum are not shared.
            const double rest =
                shared ? (t - tau + 1) * m_lagError + 4 * unitRoundoff * running : runningError(t);
            if (!(running > 2 * rest) || !(running > 0))
                return std::nullopt;
            const double d = std::max(m_d[i], 0.0);
            const double dRelative = m_sharp[i] ? directRelativeError()
                                     : d > 0    ? m_lagError / d
                                                : std::numeric_limits<double>::infinity();
            const double value = d * t / running;
            const double width = dRelative + 2 * rest / running + 16 * unitRoundoff;
            out[std::size_t(k)] =
                Bounded{value, value * std::max(0.0, 1 - width), value * (1 + width)};
        }
        return out;
    }

    // The first lag from `tau` on, below maxLag, whose c may lie below the threshold.
    int skipAbove(int tau) const {
        if (tau <= m_settled)
            return tau;
        while (tau < m_maxLag && m_above[std::size_t(tau)])
            ++tau;
        return tau;
    }

    // Sums this lag and the next few directly; false when they already were.
    bool sharpen(int tau) {
        if (tau <= m_settled || m_sharp[std::size_t(tau)])
            return false;
        const int count = std::min(lagBlock, m_maxLag - tau + 1);
        double d[lagBlock];
        differences(m_x, m_window, tau, count, d);
        for (int l = 0; l < count; ++l) {
            const auto i = std::size_t(tau + l);
            if (m_sharp[i])
                continue;
            m_d[i] = d[l];
            m_sharp[i] = true;
        }
        return true;
    }

    // Sums every lag up to this one directly, running sum included; false when they
    // already were. A few lags more at a time, so that a run of open decisions does not
    // redo the running sums lag by lag.
    bool settle(int tau) {
        if (tau <= m_settled)
            return false;
        const int to = std::min(m_maxLag, std::max(tau, m_settled + settleStep));
        for (int t = m_settled + 1; t <= to; ++t)
            sharpen(t);
        const int from = m_settled + 1;
        m_settled = to;
        m_settledAny = true;
        accumulate(from);
        return true;
    }

private:
    double directRelativeError() const { return (2.0 * m_window + 4) * unitRoundoff; }

    // The running sum from this lag on; the lags up to m_settled are exact.
    void accumulate(int from) {
        double running = from > m_first ? m_running[std::size_t(from) - 1] : m_direct.running();
        for (int tau = from; tau <= m_maxLag; ++tau) {
            running += m_d[std::size_t(tau)];
            m_running[std::size_t(tau)] = running;
        }
        const double exactPart =
            m_settled >= m_first ? m_running[std::size_t(m_settled)] : m_direct.running();
        // The direct sums are correct to (2 window + 4) u relative.
        m_settledError = directRelativeError() * exactPart;
    }

    // Both this sum and the plain algorithm's add tau terms in order.
    double runningError(int tau) const {
        return m_settledError + (tau - m_settled) * m_lagError +
               2.0 * tau * unitRoundoff * m_running[std::size_t(tau)];
    }

    const double* m_x;
    int m_window;
    int m_maxLag;
    NormalisedDifference& m_direct;
    int m_first;
    int m_settled;
    bool m_settledAny = false;
    std::unique_ptr<double[]> m_d;
    std::unique_ptr<double[]> m_running;
    std::unique_ptr<unsigned char[]> m_above;
    std::vector<bool> m_sharp;
    double m_lagError = 0;
    double m_settledError = 0;
};

enum class Verdict { no, yes, unsure, beyond };

// c(tau) < limit, for every value within the bounds.
template <class Source> Verdict isBelow(Source& c, int tau, double limit) {
    for (;;) {
        const auto v = c.at(tau);
        if (!v)
            return Verdict::beyond;
        if (v->high < limit)
            return Verdict::yes;
        if (v->low >= limit)
            return Verdict::no;
        if (!c.sharpen(tau) && !c.settle(tau))
            return Verdict::unsure;
    }
}

// c(next) < c(tau), for every pair of values within the bounds.
template <class Source> Verdict isLower(Source& c, int next, int tau) {
    for (;;) {
        const auto a = c.at(next);
        const auto b = c.at(tau);
        if (!a || !b)
            return Verdict::beyond;
        if (a->high < b->low)
            return Verdict::yes;
        if (a->low >= b->high)
            return Verdict::no;
        const bool sharpened = c.sharpen(next);
        if (!c.sharpen(tau) && !sharpened && !c.settle(std::max(next, tau)))
            return Verdict::unsure;
    }
}

struct Outcome {
    Verdict verdict; // yes: settled; unsure or beyond: the source cannot settle it
    std::optional<double> frequency;
    int period = 0; // the lag of the dip found, 0 when none was
};

double parabolaShift(double a, double b, double e) {
    const double denominator = a - 2 * b + e;
    return std::abs(denominator) > flatParabola ? (a - e) * 0.5 / denominator : 0.0;
}

// The range of the parabola's shift over every a, b and e within their bounds; none when
// the bounds do not tell whether the parabola is flat.
std::optional<std::pair<double, double>> parabolaShiftRange(const std::array<Bounded, 3>& c) {
    const auto& [a, b, e] = c;
    const double denominatorLow = a.low - 2 * b.high + e.low;
    const double denominatorHigh = a.high - 2 * b.low + e.high;
    if (denominatorLow > flatParabola || denominatorHigh < -flatParabola) {
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (const double numerator : {(a.low - e.high) * 0.5, (a.high - e.low) * 0.5})
            for (const double denominator : {denominatorLow, denominatorHigh}) {
                low = std::min(low, numerator / denominator);
                high = std::max(high, numerator / denominator);
            }
        return std::pair(low, high);
    }
    if (denominatorLow >= -flatParabola && denominatorHigh <= flatParabola)
        return std::pair(0.0, 0.0);
    return std::nullopt;
}

// The parabolic refinement around the dip at tau; unsure when the bounds leave f too wide.
template <class Source> Outcome refine(Source& c, int tau, int sampleRate) {
    const auto centre = c.dip(tau, 0);
    if (!centre)
        return {Verdict::unsure, std::nullopt};
    const auto& [a, b, e] = *centre;
    const double f = sampleRate / (tau + parabolaShift(a.value, b.value, e.value));
    const bool detectable = isDetectableFrequency(f);
    const std::optional<double> answer = detectable ? std::optional(f) : std::nullopt;
    if (a.low == a.high && b.low == b.high && e.low == e.high)
        return {Verdict::yes, answer};

    // The shift is smooth in the common offset, so over so small a range its extremes lie
    // at the ends.
    double fLow = f;
    double fHigh = f;
    for (const int side : {-1, 0, 1}) {
        const auto values = c.dip(tau, side);
        const auto shift = values ? parabolaShiftRange(*values) : std::nullopt;
        if (!shift || !(tau + shift->first > 0))
            return {Verdict::unsure, std::nullopt};
        fLow = std::min(fLow, sampleRate / (tau + shift->second));
        fHigh = std::max(fHigh, sampleRate / (tau + shift->first));
    }
    if (fHigh < 45.0 || fLow > 4000.0)
        return {Verdict::yes, std::nullopt}; // out of range whatever its exact value
    if (!(fHigh - fLow <= frequencySpread * fLow) || isDetectableFrequency(fLow) != detectable ||
        isDetectableFrequency(fHigh) != detectable)
        return {Verdict::unsure, std::nullopt};
    return {Verdict::yes, answer};
}

// The threshold search, the descent and the parabolic refinement over c.
template <class Source> Outcome searchPeriod(Source& c, int minLag, int maxLag, int sampleRate) {
    int tau = minLag;
    for (;; ++tau) {
        tau = c.skipAbove(tau);
        if (tau >= maxLag)
            return {Verdict::yes, std::nullopt};
        const Verdict below = isBelow(c, tau, dipThreshold);
        if (below == Verdict::yes)
            break;
        if (below != Verdict::no)
            return {below, std::nullopt};
    }
    while (tau + 1 < maxLag) {
        const Verdict lower = isLower(c, tau + 1, tau);
        if (lower == Verdict::no)
            break;
        if (lower != Verdict::yes)
            return {lower, std::nullopt};
        ++tau;
    }

    // The refinement is sensitive to small errors in the three values; sum them directly.
    for (int t = tau - 1; t <= tau + 1; ++t)
        c.sharpen(t);
    Outcome outcome = refine(c, tau, sampleRate);
    if (outcome.verdict == Verdict::unsure && c.settle(tau + 1))
        outcome = refine(c, tau, sampleRate);
    outcome.period = tau;
    return outcome;
}

// The second stage. It starts from the lag the plain algorithm found, refines the period
// and chooses between it, its double and its fractions; it never looks for a period anywhere
// else, and never turns a found period into no reading.

// d(tau) for the second stage: the first stage's values where it has them (summed, or
// from the FFT, whose error is far below what matters here), the rest summed directly on
// first use, a block of lags at a time.
class DifferenceTable {
public:
    DifferenceTable(const std::vector<double>& x, int window, int maxLag)
        : m_x(x.data())
        , m_window(window)
        , m_maxLag(maxLag) {}

    int maxLag() const { return m_maxLag; }
    void take(const NormalisedDifference& direct) { m_direct = &direct; }
    void take(const FftDifference& fft) { m_fft = &fft; }

    double operator()(int tau) {
        if (m_direct && tau <= m_direct->computed())
            return m_direct->computedDifferences()[std::size_t(tau)];
        if (m_fft && tau >= m_fft->first())
            return m_fft->difference(tau);
        if (m_d.empty())
            m_d.assign(std::size_t(m_maxLag) + 1, -1.0);
        double& value = m_d[std::size_t(tau)];
        if (value < 0) {
            int first = tau;
            while (first > 1 && tau - first + 1 < lagBlock && m_d[std::size_t(first) - 1] < 0)
                --first;
            const int count = std::min(lagBlock, m_maxLag - first + 1);
            double d[lagBlock];
            differences(m_x, m_window, first, count, d);
            for (int l = 0; l < count; ++l)
                if (m_d[std::size_t(first + l)] < 0)
                    m_d[std::size_t(first + l)] = d[l];
        }
        return value;
    }

private:
    const double* m_x;
    int m_window;
    int m_maxLag;
    const NormalisedDifference* m_direct = nullptr;
    const FftDifference* m_fft = nullptr;
    std::vector<double> m_d; // the lags summed here
};

// A minimum of d: its integer lag, and the vertex of the parabola through it and its
// neighbours.
struct Dip {
    int lag;
    double position;
    double value;
};

// The local minimum of d reached from the lag nearest `target` by at most `reach` steps
// downhill, no lower than `lowest` (>= 2); none when there is no minimum within reach.
std::optional<Dip> dipNear(DifferenceTable& d, double target, int lowest, int reach, int span = 1) {
    if (!(target >= lowest - 0.5 && target + 1 <= d.maxLag()))
        return std::nullopt;
    int t = std::clamp(int(std::lround(target)), lowest, d.maxLag() - 1);
    for (int step = 0; step < reach; ++step) {
        if (t - 1 >= lowest && d(t - 1) < d(t))
            --t;
        else if (t + 2 <= d.maxLag() && d(t + 1) < d(t))
            ++t;
        else
            break;
    }
    const double a = d(t - 1), b = d(t), e = d(t + 1);
    if (a < b || e < b)
        return std::nullopt;
    // Long periods have wide dips, whose curvature over one lag is lost in the noise: there
    // the parabola spans more lags on each side.
    span = std::clamp(span, 1, std::min(t - 1, d.maxLag() - t));
    const double wa = d(t - span), we = d(t + span);
    const double denominator = wa - 2 * b + we;
    if (!(denominator > 0))
        return Dip{t, double(t), b};
    const double shift = std::clamp((wa - we) * 0.5 / denominator, -0.5, 0.5) * span;
    return Dip{t, t + shift, b - 0.25 * (wa - we) * shift / span};
}

// The lags on each side of a dip that its parabola spans: a hundredth of the period.
int dipSpan(double period) {
    return std::max(1, int(period / 100));
}

// The likeness of the frame to itself a given lag later, at fractional lags too: the
// autocorrelation of the Hann-windowed frame from its power spectrum, exact between samples
// for a band-limited signal, over that at lag 0 and over the window's own, so that 1 means a
// perfect repetition. Maximised by Newton's method on its logarithm.
class Likeness {
public:
    explicit Likeness(const std::vector<double>& x)
        : m_n(int(x.size()))
        , m_fft(FftCorrelation::forFrame(m_n))
        , m_omega(2 * std::numbers::pi / m_fft.size())
        , m_power(std::size_t(m_fft.size()) / 2 + 1) {
        // sin^2(pi (i + 0.5) / n) by rotation, without a sine per sample
        std::vector<double> windowed(x.size());
        const double angle = std::numbers::pi / m_n;
        const double c1 = std::cos(angle), s1 = std::sin(angle);
        double c = std::cos(angle / 2), s = std::sin(angle / 2);
        for (int i = 0; i < m_n; ++i) {
            windowed[std::size_t(i)] = x[std::size_t(i)] * s * s;
            const double next = c * c1 - s * s1;
            s = s * c1 + c * s1;
            c = next;
        }
        m_fft.powerSpectrum(windowed.data(), m_n, m_power.data());
        m_slopeWeight.resize(m_power.size());
        m_bendWeight.resize(m_power.size());
        for (std::size_t k = 0; k < m_power.size(); ++k) {
            const double w = m_omega * double(k);
            m_slopeWeight[k] = w * m_power[k];
            m_bendWeight[k] = w * w * m_power[k];
        }
        m_zero = sums<false>(0).value;
    }

    double value(double lag) const {
        const double window = windowLikeness(lag / m_n);
        return m_zero > 0 && window > 0 ? sums<false>(lag).value / (m_zero * window) : 0.0;
    }

    // The nearest maximum to `lag`, none when Newton's method leaves it.
    std::optional<double> peak(double lag, int steps) const {
        for (int i = 0; i < steps; ++i) {
            const auto [slope, bend] = logDerivatives(lag);
            if (!(bend < 0))
                return std::nullopt;
            const double step = -slope / bend;
            if (!(std::abs(step) <= 0.5))
                return std::nullopt;
            lag += step;
            if (std::abs(step) < 1e-4)
                break;
        }
        return lag;
    }

private:
    struct Sums {
        double value, slope, bend;
    };

    // The Hann window's own autocorrelation at u = lag / n, 1 at 0.
    static double windowLikeness(double u) {
        constexpr double pi = std::numbers::pi;
        return ((1 - u) * (2 + std::cos(2 * pi * u)) / 8 + 3 * std::sin(2 * pi * u) / (16 * pi)) /
               0.375;
    }

    // The first two derivatives of the likeness's logarithm; none where it is not positive.
    std::pair<double, double> logDerivatives(double lag) const {
        constexpr double pi = std::numbers::pi;
        const Sums r = sums<true>(lag);
        const double u = lag / m_n;
        const double cosine = std::cos(2 * pi * u), sine = std::sin(2 * pi * u);
        const double a = (1 - u) * (2 + cosine) / 8 + 3 * sine / (16 * pi);
        const double a1 = -(2 + cosine) / 8 - (1 - u) * pi * sine / 4 + 3 * cosine / 8;
        const double a2 = -pi * sine / 4 - (1 - u) * pi * pi * cosine / 2;
        if (!(r.value > 0) || !(a > 0))
            return {0.0, 0.0};
        const double g1 = r.slope / r.value, w1 = a1 / (a * m_n);
        return {g1 - w1, r.bend / r.value - g1 * g1 - (a2 / (a * m_n * m_n) - w1 * w1)};
    }

    // r(lag) and, when asked for, its first two derivatives, up to the common factor 1 / size.
    // Four rotations run side by side, each over every fourth bin, so that they overlap.
    template <bool derivatives> Sums sums(double lag) const {
        const std::size_t last = m_power.size() - 1;
        const double step = m_omega * lag;
        const double c4 = std::cos(4 * step), s4 = std::sin(4 * step);
        double c[4], s[4], value[4] = {}, slope[4] = {}, bend[4] = {};
        for (int j = 0; j < 4; ++j) {
            c[j] = std::cos((j + 1) * step);
            s[j] = std::sin((j + 1) * step);
        }
        std::size_t k = 1;
        for (; k + 4 <= last; k += 4)
            for (int j = 0; j < 4; ++j) {
                const std::size_t b = k + std::size_t(j);
                value[j] += m_power[b] * c[j];
                if constexpr (derivatives) {
                    slope[j] -= m_slopeWeight[b] * s[j];
                    bend[j] -= m_bendWeight[b] * c[j];
                }
                const double next = c[j] * c4 - s[j] * s4;
                s[j] = s[j] * c4 + c[j] * s4;
                c[j] = next;
            }
        for (int j = 0; k < last; ++k, ++j) {
            value[j] += m_power[k] * c[j];
            if constexpr (derivatives) {
                slope[j] -= m_slopeWeight[k] * s[j];
                bend[j] -= m_bendWeight[k] * c[j];
            }
        }
        const double wh = m_omega * double(last), ch = std::cos(wh * lag);
        const double ph = m_power[last];
        Sums out{m_power.front() + ph * ch + 2 * ((value[0] + value[1]) + (value[2] + value[3])), 0,
                 0};
        if constexpr (derivatives) {
            out.slope =
                2 * ((slope[0] + slope[1]) + (slope[2] + slope[3])) - ph * wh * std::sin(wh * lag);
            out.bend = 2 * ((bend[0] + bend[1]) + (bend[2] + bend[3])) - ph * wh * wh * ch;
        }
        return out;
    }

    int m_n;
    const FftCorrelation& m_fft;
    double m_omega;
    std::vector<double> m_power;
    std::vector<double> m_slopeWeight; // omega k power[k]
    std::vector<double> m_bendWeight;  // (omega k)^2 power[k]
    double m_zero = 0;
};

// Where the candidates of a period come within this many samples, refinement and checks use
// the likeness: with so few samples a period, harmonics near the Nyquist frequency make d at
// whole lags misleading (on the harmonica material at 24000 Hz, weak fundamentals of MIDI
// 86-93 read an octave low through d alone, none through the likeness).
constexpr double shortPeriod = 24;
// A multiple of the period counts for the refinement while it is as alike as this, in units of
// the measures below: beyond it the tone has drifted (a glide) or the dip is not the period's.
constexpr double driftLimit = 0.1;
// The octave check's one threshold on the share of the harmonics a candidate misses (see
// secondStage). A fundamental 18 dB under the second harmonic with a faint third misses about
// 0.03; inharmonic residue and noise make up to 0.01-0.02 of a true period's own. Measured on
// the harmonica material (harmonica_material.h, bench_pitch_material: 2988 frames a rate at
// 24000 and 48000 Hz, clean, 20 and 10 dB SNR), octave errors at most clean / 20 dB / 10 dB:
// 0.01: 0.17 / 0.17 / 0.87 %; 0.015: 0 / 0 / 0.03 %; 0.025: 0 / 0 / 0.03 %; 0.04: 0 / 0 /
// 0.64 %; 0.06: 8.7 % (the synthetic fundamentals 12-18 dB down read an octave high).
constexpr double missingShare = 0.025;
// Fractions of the period tried: the plain algorithm takes up to five periods at 10 dB SNR
// when the fundamental is weak and the period a few samples long.
constexpr int largestDivisor = 5;
// How far beyond the range a refined frequency is still taken for a tone within it.
const double quarterTone = std::pow(2.0, 25.0 / 1200);
// Frames whose halves differ in energy by more than this (6 dB) hold an onset or an end.
constexpr double steadyRatio = 4;

// A note that starts or ends within the frame leaves part of the window silent; d then grows
// with the lag over the silent edge, which would pass for a missing share and tilts the dips
// at the multiples. Such frames keep the plain algorithm's answer.
bool isSteady(double early, double late) {
    return std::max(early, late) <= steadyRatio * std::min(early, late);
}

// The refinement on d: the parabola's error in lags stays about the same at a multiple k tau
// of the period, so refining there and dividing by k shrinks it k-fold. Also yields the
// largest multiple reached.
std::pair<double, int> refinedOnDifferences(DifferenceTable& d, const Dip& base, double scale,
                                            int lowest) {
    double period = base.position;
    int reached = 1;
    for (int k = 2;; k *= 2) {
        const double target = k * period;
        const auto multiple = dipNear(d, target, lowest, 1, dipSpan(base.position));
        if (!multiple || std::abs(multiple->position - target) > 0.5 ||
            (multiple->value - base.value) / scale > driftLimit)
            return {period, reached};
        period = multiple->position / k;
        reached = k;
    }
}

// The refinement on the likeness: its own peak, then its peak at the largest multiple of
// the period that the lags reach, by halves back while that one has drifted.
double refinedOnLikeness(const Likeness& likeness, double period, int maxLag) {
    const auto own = likeness.peak(period, 4);
    if (!own)
        return period;
    period = *own;
    const double top = likeness.value(period);
    for (int k = int(std::bit_floor(unsigned(maxLag / period))); k >= 2; k /= 2) {
        const auto multiple = likeness.peak(k * period, 3);
        if (multiple && std::abs(*multiple - k * period) <= 0.5 &&
            top - likeness.value(*multiple) <= driftLimit)
            return *multiple / k;
    }
    return period;
}

// The period from the plain algorithm's lag tau: refined, then checked against its octaves.
//
// The check's measure, for a period p and a fraction p / m: how much more alike the frame is
// to itself p later than p / m later, in units of d's mean or of the likeness (1 for a
// perfect repetition). For a tone of period p it is twice the share of the power in the
// harmonics that are not multiples of m (the odd ones for m = 2): near 0 when p / m is the
// period itself, and large for a true fundamental however weak, since the odd harmonics (the
// third above all) carry it. Noise leaves it alone: it lowers both likenesses alike.
//  - up: if 2p misses more than the threshold that p misses (the fundamental is weak and the
//    plain algorithm stopped at the second harmonic), the period is 2p;
//  - down: otherwise, while some p / m (m = 5..2, no shorter than the search's shortest lag)
//    misses less than the threshold (the plain algorithm went past a period that did not dip
//    below its threshold at a whole lag), the period is p / m.
// d is known at whole lags only. Between them it can fall below its value at the nearest
// whole lag by no more than the frame's own difference half a lag apart allows, which is
// under d(1): where the measure's range so bounded lies on one side of the threshold, d
// decides; otherwise the likeness, exact between samples but dearer, does.
std::optional<double> secondStage(DifferenceTable& d, const std::vector<double>& x, double energy,
                                  int window, int minLag, int longestLag, int tau, bool steady) {
    const int n = int(x.size());
    // d averages 2 window energy / n over lags where the signal has no likeness.
    const double scale = 2.0 * window * energy / n;
    const int lowest = std::max(2, minLag);
    const auto base = dipNear(d, tau, lowest, 1 + tau / 50, dipSpan(tau));
    if (!base)
        return std::nullopt;
    if (!steady)
        return base->position;

    std::optional<Likeness> likenessStore;
    const auto likeness = [&]() -> const Likeness& {
        if (!likenessStore)
            likenessStore.emplace(x);
        return *likenessStore;
    };

    auto [period, reached] = refinedOnDifferences(d, *base, scale, lowest);
    // A short period whose multiples did not carry the refinement far.
    if (base->position < shortPeriod && reached * base->position < d.maxLag() / 2)
        period = refinedOnLikeness(likeness(), base->position, d.maxLag());
    if (!(period >= lowest - 0.5 && period <= d.maxLag()))
        return std::nullopt;

    // The lowest d may reach between whole lags near p, and its least value there. Long periods
    // have wide dips, and a glide moves them off the exact multiples: the nearby lags count.
    const double halfLag = std::sqrt(1.5 * d(1));
    struct Range {
        double low, high;
    };
    const auto dRange = [&](double p) {
        const int reach = 1 + int(p / 50);
        const int t = int(std::lround(p));
        double least = std::numeric_limits<double>::infinity();
        for (int l = std::max(1, t - reach); l <= std::min(d.maxLag(), t + reach); ++l)
            least = std::min(least, d(l));
        const auto dip = dipNear(d, p, lowest, reach, dipSpan(p));
        const double root = std::max(0.0, std::sqrt(least) - halfLag);
        return Range{root * root, dip ? std::min(dip->value, least) : least};
    };
    // Whether p / m misses more than the threshold: on d where its bounds decide, or where
    // the period is long enough for whole lags to do; else on the likeness.
    const auto misses = [&](double p, int m) {
        const Range whole = dRange(p), part = dRange(p / m);
        if ((part.low - whole.high) / scale > missingShare)
            return true;
        if ((part.high - whole.low) / scale < missingShare)
            return false;
        if (p / m >= shortPeriod)
            return (part.high - whole.high) / scale > missingShare;
        return likeness().value(p) - likeness().value(p / m) > missingShare;
    };

    if (2 * period <= longestLag && misses(2 * period, 2))
        return 2 * period;
    for (bool moved = true; moved;) {
        moved = false;
        for (int m = largestDivisor; m >= 2 && !moved; --m)
            if (std::lround(period / m) >= minLag && !misses(period, m)) {
                period /= m;
                moved = true;
            }
    }
    return period;
}

} // namespace

int frameSampleCount(int sampleRate) {
    return int(std::ceil(double(sampleRate) * 2048.0 / 24000.0));
}

bool isDetectableFrequency(double value) {
    return std::isfinite(value) && value >= 45.0 && value <= 4000.0;
}

// Measured with bench_pitch_detection --crossover (AVX2 kernel, noise frames): the FFT path
// costs as much as 6.8 (8000 Hz) to 9.1 (48000 Hz) times size log2(size) / window directly
// summed lags. Summing directly up to half of 8.2 times that keeps the notes that stop early
// on the direct path (at 24000 Hz every note from about 400 Hz up) and bounds a frame that
// does not stop early to about 1.5 times the FFT path.
int directLagLimit(int sampleRate) {
    const int n = frameSampleCount(sampleRate);
    const int maxLag = sampleRate / 45 + 2;
    const double size = FftCorrelation::transformSize(n);
    const double lags = 4.1 * size * std::log2(size) / (n - maxLag);
    const int blocks = int(std::ceil(lags / lagBlock));
    return std::min(maxLag, blocks * lagBlock);
}

DetectionTrace traceDetection(const QByteArray& pcm, int sampleRate, int directLags,
                              DetectionStages stages) {
    if (sampleRate < lowestRate)
        return {};
    const int n = frameSampleCount(sampleRate);
    if (std::int64_t(pcm.size()) != 2 * std::int64_t(n))
        return {};

    // The samples are multiples of 2^-15, so their sum in doubles is exact in any order:
    // summing the integers gives the plain algorithm's mean bit for bit.
    std::vector<double> x(static_cast<std::size_t>(n));
    const auto* bytes = reinterpret_cast<const unsigned char*>(pcm.constData());
    std::int64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        const auto sample = qFromLittleEndian<qint16>(bytes + 2 * i);
        sum += sample;
        x[std::size_t(i)] = sample / 32768.0;
    }
    const double mean = (double(sum) / 32768.0) / n;
    double partial[4] = {};
    // The energy of the first half (to a multiple of four samples), for the second stage.
    const int half = (n / 2) & ~3;
    double early = 0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        if (i == half)
            early = (partial[0] + partial[1]) + (partial[2] + partial[3]);
        for (int k = 0; k < 4; ++k) {
            double& v = x[std::size_t(i + k)];
            v -= mean;
            partial[k] += v * v;
        }
    }
    for (; i < n; ++i) {
        double& v = x[std::size_t(i)];
        v -= mean;
        partial[0] += v * v;
    }
    double squares = (partial[0] + partial[1]) + (partial[2] + partial[3]);
    // Four sums differ from one in order by well under 1e-9; near the gate, sum as the plain
    // algorithm does so that the gate decides alike.
    if (std::abs(std::sqrt(squares / n) - levelGate) <= 1e-9 * levelGate) {
        squares = 0;
        for (const double v : x)
            squares += v * v;
    }
    if (std::sqrt(squares / n) < levelGate)
        return {};

    const int maxLag = sampleRate / 45 + 2;
    const int window = n - maxLag;
    const int minLag = sampleRate / 4000;
    NormalisedDifference direct(x, window, maxLag);
    direct.setLimit(directLags < 0 ? directLagLimit(sampleRate) : directLags);
    DifferenceTable table(x, window, maxLag);
    table.take(direct);
    std::optional<FftDifference> fft;
    DetectionTrace trace;
    Outcome outcome = searchPeriod(direct, minLag, maxLag, sampleRate);
    if (outcome.verdict == Verdict::yes) {
        trace.directLags = direct.computed();
    } else {
        fft.emplace(x, squares, window, maxLag, direct);
        outcome = searchPeriod(*fft, minLag, maxLag, sampleRate);
        if (outcome.verdict == Verdict::yes) {
            trace.path =
                fft->settledAny() ? DetectionTrace::Path::fftThenDirect : DetectionTrace::Path::fft;
            trace.directLags = fft->settled();
            table.take(*fft);
        } else {
            // Not reached: settled lags are exact, and exact values always decide. Should it
            // ever be, the direct sums give the answer.
            direct.setLimit(maxLag);
            outcome = searchPeriod(direct, minLag, maxLag, sampleRate);
            trace.path = DetectionTrace::Path::fftThenDirect;
            trace.directLags = direct.computed();
        }
    }
    trace.firstStage = outcome.frequency;
    trace.firstPeriod = outcome.period;
    trace.frequency = outcome.frequency;
    // The range applies to the whole lag found: the search's shortest lag is the upper bound
    // (a refined B7 may come out above 4000 Hz), and its longest whole lag is this. Refined,
    // the frequency is held within the range; one more than a quarter tone beyond it belongs
    // to a tone beyond the range, and the plain answer stands.
    const int longestLag = sampleRate / 45;
    if (stages == DetectionStages::firstOnly || outcome.period == 0 || outcome.period > longestLag)
        return trace;

    // An unsteady frame's plain answer stands; without one (a refined B7 above the range) its
    // dip gives the period.
    const bool steady = isSteady(early, squares - early);
    if (!steady && trace.firstStage)
        return trace;
    const std::optional<double> period =
        secondStage(table, x, squares, window, minLag, longestLag, outcome.period, steady);
    if (!period)
        return trace;
    const double refined = sampleRate / *period;
    if (!(refined >= 45.0 / quarterTone && refined <= 4000.0 * quarterTone))
        return trace;
    trace.period = *period;
    trace.frequency = std::clamp(refined, 45.0, 4000.0);
    return trace;
}

std::optional<double> detectFrequency(const QByteArray& pcm, int sampleRate) {
    return traceDetection(pcm, sampleRate).frequency;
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
