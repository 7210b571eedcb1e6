#pragma once

namespace reedwise {

// Squared-difference sums of the pitch detector:
// out[l] = sum over j < window of (x[j] - x[j + first + l])^2, for l < count <= differenceLagBlock.
// x must hold window + first + count samples.
inline constexpr int differenceLagBlock = 4;
using DifferenceKernel = void (*)(const double* x, int window, int first, int count, double* out);

// Plain C++; the reference and the fallback on CPUs without AVX2 and FMA.
void differencesPortable(const double* x, int window, int first, int count, double* out);

// The fastest kernel this CPU runs.
DifferenceKernel fastestDifferenceKernel();

} // namespace reedwise
