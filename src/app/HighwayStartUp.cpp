// Keeps Highway's timer measurement out of the start of the two programs
// (vortello and vortello-find), each of which compiles this file into its
// own executable. Nothing else includes it, and no library may: a library
// holding it would change Highway for every program that links it.
//
// Highway 1.0 measures its timer's resolution for its benchmark functions
// as soon as the library is loaded (its initializer calls
// hwy::platform::TimerResolution): 3 to 4 ms added to every start of a
// program that otherwise starts in about 1.5 ms. The programs never call
// those functions. Later releases measure only when asked, so this applies
// to 1.0 alone, where the installed library's initializer was checked to
// make that call.
//
// It works only through ELF symbol interposition: libhwy.so calls the
// function through its symbol table, and a definition in the executable
// comes first in the lookup. A static libhwy, a libhwy linked with
// -Bsymbolic or built with hidden visibility or -fno-semantic-interposition
// calls its own copy instead, and this file then silently saves nothing;
// bench/start_up.sh shows whether it still does.

#include <hwy/highway.h>

#if HWY_MAJOR == 1 && HWY_MINOR == 0
#include <hwy/nanobenchmark.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>

// Highway's own names: the definition must take the library's place.
namespace hwy {
namespace platform {
std::uint64_t TimerResolution() {
    // VORTELLO_HIGHWAY_TIMER=1 lets Highway measure as it would without
    // this file, so that the start-up benchmark can tell the difference.
    if (std::getenv("VORTELLO_HIGHWAY_TIMER") != nullptr) {
        using TMeasure = std::uint64_t (*)();
        if (void* library = dlsym(RTLD_NEXT, "_ZN3hwy8platform15TimerResolutionEv")) {
            return reinterpret_cast<TMeasure>(library)();
        }
    }
    return 1;
}
} // namespace platform
} // namespace hwy
#endif
