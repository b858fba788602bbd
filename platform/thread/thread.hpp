#pragma once
// Names for our threads, as debuggers and the system's tools show them.
#include <string>

namespace tinkerly::platform {

// Names the calling thread (at most 15 characters are kept).
void name_this_thread(const std::string& name);

// The calling thread's name as name_this_thread set it; empty when it was never named.
std::string this_thread_name();

}  // namespace tinkerly::platform
