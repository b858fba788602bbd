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

// "<system message> (os error N)", the form every OS failure text of ours takes: N is errno on Linux and a
// GetLastError code on Windows.
std::string os_error_text(int error_number);

// The same form for an errno value (of the C runtime on Windows, where system codes differ).
std::string errno_text(int error_number);

// The environment a child gets: this process's, less the names set_for_this_process added, with `changes`
// applied; sorted by name.
EnvironmentChanges merged_environment(const EnvironmentChanges& changes);

// One argument quoted so that the C runtime's command-line parser gives it back unchanged, and a whole
// command line of them (the program first).
std::string quote_windows_argument(std::string_view argument);
std::string windows_command_line(const std::filesystem::path& program, const std::vector<std::string>& args);

// This program's own file, with links resolved.
std::expected<std::filesystem::path, std::string> current_executable();

// The one conversion between paths and the UTF-8 text the rest of the program speaks. A path's own
// string() is in the ANSI code page on Windows, so text never goes through it.
std::string to_utf8(const std::filesystem::path& path);
std::filesystem::path path_from_utf8(std::string_view text);

}  // namespace tinkerly::platform
