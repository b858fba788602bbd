#pragma once
// Reading the Windows registry through reg.exe, the only way the application touches it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tinkerly::shell {

// Runs <SystemRoot>\System32\reg.exe with exactly these arguments and waits for it. Answers its standard
// output decoded as UTF-8 (invalid sequences replaced by U+FFFD), or nothing when it cannot be started or
// ends with a non-zero exit code.
std::optional<std::string> run_reg_exe(const std::vector<std::string>& args);

// How callers that tests drive reach reg.exe; run_reg_exe in the application.
using RegistryTool = std::function<std::optional<std::string>(const std::vector<std::string>&)>;

// The DWORD in the output of "reg.exe query <key> /v <name>": the last word of the first line holding
// "REG_DWORD", with leading "0x" removed, read as unsigned 32-bit hex. Nothing when it cannot be read.
std::optional<std::uint32_t> dword_from_query_output(std::string_view output);

// Queries one DWORD value; nothing when the tool fails or the value is not a readable DWORD.
std::optional<std::uint32_t> reg_query_dword(const std::string& key, const std::string& name);
std::optional<std::uint32_t> reg_query_dword(const RegistryTool& tool, const std::string& key,
                                             const std::string& name);

// Lines split at LF, a CR before the LF dropped (shared by every reader of reg.exe output).
std::vector<std::string_view> output_lines(std::string_view output);

// The last word separated by white space; empty when there is none.
std::string_view last_word(std::string_view line);

std::string_view trim(std::string_view text);

}  // namespace tinkerly::shell
