// Cairo on Windows keeps its locks in critical sections that its DLL entry point initialises. Linked in
// statically it has no entry point, and its font map lock would be entered uninitialised (a hang at the first
// font), so its own initialiser runs here instead.
#include "app/report/cairo_start.hpp"

#include <mutex>

extern "C" void _cairo_mutex_initialize(void);

namespace tinkerly::report {

void start_cairo() {
    static std::once_flag once;
    std::call_once(once, [] { _cairo_mutex_initialize(); });
}

}  // namespace tinkerly::report
