#pragma once

namespace tinkerly::report {

// Readies the PDF writer's library before its first use; once per process, on the thread that renders.
void start_cairo();

}  // namespace tinkerly::report
