#include "bendometer/difference_kernels.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace reedwise {

namespace {
constexpr int lagBlock = differenceLagBlock;
} // namespace

void differencesPortable(const double* x, int window, int first, int count, double* out) {
    for (int l = 0; l < count; ++l) {
        const double* y = x + first + l;
        double a0 = 0, a1 = 0, a2 = 0, a3 = 0;
        int j = 0;
        for (; j + 4 <= window; j += 4) {
            const double d0 = x[j] - y[j];
            const double d1 = x[j + 1] - y[j + 1];
            const double d2 = x[j + 2] - y[j + 2];
            const double d3 = x[j + 3] - y[j + 3];
            a0 += d0 * d0;
            a1 += d1 * d1;
            a2 += d2 * d2;
            a3 += d3 * d3;
        }
        for (; j < window; ++j) {
            const double d = x[j] - y[j];
            a0 += d * d;
        }
        out[l] = (a0 + a1) + (a2 + a3);
    }
}

#if defined(__x86_64__)
namespace {

__attribute__((target("avx2,fma"))) double horizontalSum(__m256d v) {
    const __m128d low = _mm256_castpd256_pd128(v);
    const __m128d high = _mm256_extractf128_pd(v, 1);
    const __m128d pair = _mm_add_pd(low, high);
    return _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
}

// Four lags at once share each load of x[j]; two steps of j per round keep eight
// independent accumulators in flight.
__attribute__((target("avx2,fma"))) void differencesAvx2(const double* x, int window, int first,
                                                         int count, double* out) {
    if (count != lagBlock) {
        differencesPortable(x, window, first, count, out);
        return;
    }
    const double* y = x + first;
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    __m256d b0 = a0, b1 = a0, b2 = a0, b3 = a0;
    int j = 0;
    for (; j + 8 <= window; j += 8) {
        const __m256d xa = _mm256_loadu_pd(x + j);
        const __m256d xb = _mm256_loadu_pd(x + j + 4);
        __m256d d;
        d = _mm256_sub_pd(xa, _mm256_loadu_pd(y + j));
        a0 = _mm256_fmadd_pd(d, d, a0);
        d = _mm256_sub_pd(xa, _mm256_loadu_pd(y + j + 1));
        a1 = _mm256_fmadd_pd(d, d, a1);
        d = _mm256_sub_pd(xa, _mm256_loadu_pd(y + j + 2));
        a2 = _mm256_fmadd_pd(d, d, a2);
        d = _mm256_sub_pd(xa, _mm256_loadu_pd(y + j + 3));
        a3 = _mm256_fmadd_pd(d, d, a3);
        d = _mm256_sub_pd(xb, _mm256_loadu_pd(y + j + 4));
        b0 = _mm256_fmadd_pd(d, d, b0);
        d = _mm256_sub_pd(xb, _mm256_loadu_pd(y + j + 5));
        b1 = _mm256_fmadd_pd(d, d, b1);
        d = _mm256_sub_pd(xb, _mm256_loadu_pd(y + j + 6));
        b2 = _mm256_fmadd_pd(d, d, b2);
        d = _mm256_sub_pd(xb, _mm256_loadu_pd(y + j + 7));
        b3 = _mm256_fmadd_pd(d, d, b3);
    }
    double sums[lagBlock] = {
        horizontalSum(_mm256_add_pd(a0, b0)), horizontalSum(_mm256_add_pd(a1, b1)),
        horizontalSum(_mm256_add_pd(a2, b2)), horizontalSum(_mm256_add_pd(a3, b3))};
    for (; j < window; ++j)
        for (int l = 0; l < lagBlock; ++l) {
            const double d = x[j] - y[j + l];
            sums[l] += d * d;
        }
    std::copy(sums, sums + lagBlock, out);
}

} // namespace
#endif

DifferenceKernel fastestDifferenceKernel() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        return differencesAvx2;
    }
#endif
    return differencesPortable;
}

} // namespace reedwise
