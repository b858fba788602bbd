#pragma once
// Child processes, started directly (never through a shell or a PATH search).
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tinkerly::platform {

// "<SystemRoot>\System32\<tool>", SystemRoot defaulting to "C:\Windows". On Linux the parts are joined with "/".
std::filesystem::path windows_tool_path(std::string_view tool);

using EnvironmentChanges = std::vector<std::pair<std::string, std::string>>;

struct CapturedOutput {
    int exit_code = -1;  // -1 when the child did not exit normally
    std::string standard_output;
};

// Runs the program, waits for it and collects its standard output (at most `max_output` bytes are kept;
// the rest is read and dropped so the child never blocks). Standard error is discarded.
// Fails with "<message> (os error N)" when the program cannot be started.
std::expected<CapturedOutput, std::string> run_and_capture(const std::filesystem::path& program,
                                                           const std::vector<std::string>& args,
                                                           const EnvironmentChanges& env = {},
                                                           std::size_t max_output = 16u << 20);

// Starts the program and does not wait for it (a reaper thread collects its exit status).
std::expected<void, std::string> spawn_detached(const std::filesystem::path& program,
                                                const std::vector<std::string>& args,
                                                const EnvironmentChanges& env = {});

// Sets `name` for this process and the helper processes its libraries start, unless it is set already. The
// programs started here get the environment as it was without it. Call before any other thread runs.
void set_for_this_process(const std::string& name, const std::string& value);

// The names set_for_this_process added, which a child started by other means must drop as well.
std::vector<std::string> names_set_for_this_process();

// "<strerror> (os error N)", the form every OS failure text of ours takes.
std::string os_error_text(int error_number);

}  // namespace tinkerly::platform
