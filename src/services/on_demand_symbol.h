#pragma once

#include <type_traits>

#include <dlfcn.h>

namespace reedwise {

// For a library opened on first use rather than linked: the library's function that the
// declaration Self names, looked up once. Null when library is null or lacks the name.
template <auto Self>
std::remove_pointer_t<decltype(Self)>* onDemandSymbol(void* library, const char* name) {
    using Function = std::remove_pointer_t<decltype(Self)>;
    static Function* const target =
        library ? reinterpret_cast<Function*>(::dlsym(library, name)) : nullptr;
    return target;
}

} // namespace reedwise
