#pragma once

#include <fftw3.h>

#include <memory>

namespace reedwise {

// Windowed autocorrelation of a frame through FFTW:
// r[t] = sum over j < window of x[j] * x[j + t], for t = 0..maxLag, with window + maxLag <= n.
// Owns one forward and one inverse real plan of a fixed transform size. Planning is serialised
// (FFTW's planner is not thread-safe); correlate() runs the plans on its own buffers, so
// several threads may use one instance at once.
class FftCorrelation {
public:
    // The instance for frames of n samples, planned on first use and kept for the process.
    static const FftCorrelation& forFrame(int n);

    // The smallest power of two >= n. No lag wraps past n, so the frame needs no more
    // padding; with estimated plans FFTW's mixed-radix sizes were slower than the next power
    // of two (3840: 18 us, 4096: 12 us for a forward and an inverse transform).
    static int transformSize(int n);

    explicit FftCorrelation(int size);
    ~FftCorrelation();
    FftCorrelation(const FftCorrelation&) = delete;
    FftCorrelation& operator=(const FftCorrelation&) = delete;

    int size() const { return m_size; }
    void correlate(const double* x, int n, int window, int maxLag, double* r) const;
    // power[k] = |X[k]|^2 for k = 0..size/2, X the transform of x zero-padded to the size.
    void powerSpectrum(const double* x, int n, double* power) const;

private:
    int m_size;
    fftw_plan m_forward = nullptr;
    fftw_plan m_inverse = nullptr;
};

} // namespace reedwise
