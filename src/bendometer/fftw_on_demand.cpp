// FFTW is opened on the detector's first transform, not when the program starts: only the
// Bendometer uses it, and linking it made every start map the library and apply its
// relocations. Each function the detector calls is defined here under its own name and passes
// the call on to the library's.
#include "services/on_demand_symbol.h"

#include <fftw3.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

// The detector cannot work without it, and the package depends on it: a missing library
// ends the program with a message rather than with a null plan.
[[noreturn]] void missing(const char* what) {
    std::fprintf(stderr, "Reedwise: %s: %s\n", what, ::dlerror());
    std::abort();
}

// Opened once and never closed: the plans live as long as the process.
void* library() {
    static void* const handle = [] {
        void* opened = ::dlopen("libfftw3.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!opened) {
            missing("cannot open libfftw3.so.3");
        }
        return opened;
    }();
    return handle;
}

// Calls the library's function of this name, looked up once.
template <auto Self, typename... Args> auto forward(const char* name, Args... args) {
    const auto target = reedwise::onDemandSymbol<Self>(library(), name);
    if (!target) {
        missing(name);
    }
    return target(args...);
}

} // namespace

void* fftw_malloc(size_t n) {
    return forward<&fftw_malloc>("fftw_malloc", n);
}

void fftw_free(void* p) {
    forward<&fftw_free>("fftw_free", p);
}

fftw_plan fftw_plan_dft_r2c_1d(int n, double* in, fftw_complex* out, unsigned flags) {
    return forward<&fftw_plan_dft_r2c_1d>("fftw_plan_dft_r2c_1d", n, in, out, flags);
}

fftw_plan fftw_plan_dft_c2r_1d(int n, fftw_complex* in, double* out, unsigned flags) {
    return forward<&fftw_plan_dft_c2r_1d>("fftw_plan_dft_c2r_1d", n, in, out, flags);
}

void fftw_destroy_plan(fftw_plan p) {
    forward<&fftw_destroy_plan>("fftw_destroy_plan", p);
}

void fftw_execute_dft_r2c(const fftw_plan p, double* in, fftw_complex* out) {
    forward<&fftw_execute_dft_r2c>("fftw_execute_dft_r2c", p, in, out);
}

void fftw_execute_dft_c2r(const fftw_plan p, fftw_complex* in, double* out) {
    forward<&fftw_execute_dft_c2r>("fftw_execute_dft_c2r", p, in, out);
}
