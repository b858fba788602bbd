// On Linux cairo's locks are ready from the start: nothing to do.
#include "app/report/cairo_start.hpp"

namespace tinkerly::report {

void start_cairo() {}

}  // namespace tinkerly::report
