#include "bendometer/fft_correlation.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>

namespace reedwise {

namespace {

std::mutex& plannerMutex() {
    static std::mutex mutex;
    return mutex;
}

struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
using RealBuffer = std::unique_ptr<double[], FftwFree>;
using ComplexBuffer = std::unique_ptr<fftw_complex[], FftwFree>;

// fftw_malloc aligns for SIMD, so these buffers always match the alignment the plans were
// made with, which the new-array execute functions require.
RealBuffer realBuffer(int size) {
    auto* p = static_cast<double*>(fftw_malloc(sizeof(double) * std::size_t(size)));
    if (!p)
        throw std::bad_alloc();
    return RealBuffer(p);
}

ComplexBuffer complexBuffer(int size) {
    auto* p = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * std::size_t(size)));
    if (!p)
        throw std::bad_alloc();
    return ComplexBuffer(p);
}

} // namespace

const FftCorrelation& FftCorrelation::forFrame(int n) {
    struct Cache {
        std::mutex mutex;
        std::map<int, std::unique_ptr<FftCorrelation>> bySize;
    };
    static Cache cache;
    const int size = transformSize(n);
    const std::lock_guard lock(cache.mutex);
    auto& slot = cache.bySize[size];
    if (!slot)
        slot = std::make_unique<FftCorrelation>(size);
    return *slot;
}

int FftCorrelation::transformSize(int n) {
    int size = 1;
    while (size < n)
        size *= 2;
    return size;
}

FftCorrelation::FftCorrelation(int size)
    : m_size(size) {
    const RealBuffer real = realBuffer(size);
    const ComplexBuffer spectrum = complexBuffer(size / 2 + 1);
    const std::lock_guard lock(plannerMutex());
    // Estimated plans: planning is quick and does not depend on timings, so every run sums
    // in the same order.
    m_forward = fftw_plan_dft_r2c_1d(size, real.get(), spectrum.get(), FFTW_ESTIMATE);
    m_inverse = fftw_plan_dft_c2r_1d(size, spectrum.get(), real.get(), FFTW_ESTIMATE);
    if (!m_forward || !m_inverse)
        throw std::bad_alloc();
}

FftCorrelation::~FftCorrelation() {
    const std::lock_guard lock(plannerMutex());
    if (m_forward)
        fftw_destroy_plan(m_forward);
    if (m_inverse)
        fftw_destroy_plan(m_inverse);
}

void FftCorrelation::correlate(const double* x, int n, int window, int maxLag, double* r) const {
    const int bins = m_size / 2 + 1;
    const RealBuffer real = realBuffer(m_size);
    const ComplexBuffer windowSpectrum = complexBuffer(bins);
    const ComplexBuffer frameSpectrum = complexBuffer(bins);

    std::copy(x, x + window, real.get());
    std::fill(real.get() + window, real.get() + m_size, 0.0);
    fftw_execute_dft_r2c(m_forward, real.get(), windowSpectrum.get());
    std::copy(x, x + n, real.get());
    std::fill(real.get() + n, real.get() + m_size, 0.0);
    fftw_execute_dft_r2c(m_forward, real.get(), frameSpectrum.get());

    // conj(W) * F is the spectrum of sum_j w[j] f[j + t]; with n <= size nothing wraps.
    for (int k = 0; k < bins; ++k) {
        const double wr = windowSpectrum[k][0], wi = windowSpectrum[k][1];
        const double fr = frameSpectrum[k][0], fi = frameSpectrum[k][1];
        frameSpectrum[k][0] = wr * fr + wi * fi;
        frameSpectrum[k][1] = wr * fi - wi * fr;
    }
    fftw_execute_dft_c2r(m_inverse, frameSpectrum.get(), real.get());
    const double scale = 1.0 / m_size;
    for (int t = 0; t <= maxLag; ++t)
        r[t] = real[std::size_t(t)] * scale;
}

void FftCorrelation::powerSpectrum(const double* x, int n, double* power) const {
    const int bins = m_size / 2 + 1;
    const RealBuffer real = realBuffer(m_size);
    const ComplexBuffer spectrum = complexBuffer(bins);
    std::copy(x, x + n, real.get());
    std::fill(real.get() + n, real.get() + m_size, 0.0);
    fftw_execute_dft_r2c(m_forward, real.get(), spectrum.get());
    for (int k = 0; k < bins; ++k)
        power[k] = spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1];
}

} // namespace reedwise
