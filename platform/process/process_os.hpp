#pragma once
// The system calls under the shared half of child processes, defined in process_linux.cpp and
// process_win.cpp. They only call the system and convert types.
#include <string>
#include <utility>
#include <vector>

namespace tinkerly::platform::os {

// This process's environment as name/value pairs (UTF-8).
std::vector<std::pair<std::string, std::string>> current_environment();

// Sets the variable unless it is set; false when the system refused.
bool set_environment_variable(const std::string& name, const std::string& value);

}  // namespace tinkerly::platform::os
