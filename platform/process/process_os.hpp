#pragma once
// The system calls under the shared half of child processes, defined in process_linux.cpp and
// process_win.cpp. They only call the system and convert types.
#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace tinkerly::platform::os {

// Variable names are one name whatever their case on Windows; on Linux they compare exactly.
#ifdef _WIN32
inline constexpr bool variable_names_ignore_case = true;
#else
inline constexpr bool variable_names_ignore_case = false;
#endif

// This process's environment as name/value pairs (UTF-8).
std::vector<std::pair<std::string, std::string>> current_environment();

// Sets the variable unless it is set; false when the system refused.
bool set_environment_variable(const std::string& name, const std::string& value);

#ifdef _WIN32
// This process's environment with `changes` as CreateProcessW takes it: "NAME=value\0...\0\0", sorted without
// regard to case. For every Windows program starter (this facility's and the automation platform's).
std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& changes);

// The one Windows program starter. With standard handles (all three), the child inherits those and no other
// handle of this process, so a pipe another thread has open for its own child never stays open in this one;
// without them it inherits nothing. Answers the process handle, which the caller closes, or the system code.
struct StartRequest {
    std::wstring program;
    std::wstring command_line;
    std::wstring environment;  // an environment_block
    bool no_window = false;
    void* standard_input = nullptr;
    void* standard_output = nullptr;
    void* standard_error = nullptr;
};
std::expected<void*, unsigned long> start_process(StartRequest request);
#endif

}  // namespace tinkerly::platform::os
