#pragma once
// The stand-in Windows tools (reg.exe, shutdown.exe, control.exe, ...) for tests and the run script: one
// program that acts by the name it was started under. They never touch the machine.
//   reg.exe      answers "query" and "add" over a plain registry file (TINKERLY_REGISTRY_FILE)
//   other names  record the call in TINKERLY_TOOL_LOG and exit 0
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tinkerly::tools {

struct ToolResult {
    int exit_code = 0;
    std::string standard_output;
    std::string standard_error;
};

struct ToolContext {
    // The environment, by name (UTF-8); nullopt when unset.
    std::function<std::optional<std::string>(const std::string&)> variable;
    // A file name for a new temporary file beside `file`, unique to this run.
    std::function<std::filesystem::path(const std::filesystem::path& file)> temporary_beside;
    // Moves `from` over `to`; false when the system refused.
    std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)> replace;
};

// `tool` is the program's file name ("reg.exe"); `args` are its arguments after the name.
ToolResult run_tool(std::string_view tool, const std::vector<std::string>& args, const ToolContext& context);

}  // namespace tinkerly::tools
