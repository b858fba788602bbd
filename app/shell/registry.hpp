#pragma once
// Reading the Windows registry through reg.exe, the only way the application touches it.
#include <optional>
#include <string>
#include <vector>

namespace tinkerly::shell {

// Runs <SystemRoot>\System32\reg.exe with exactly these arguments and waits for it. Answers its standard
// output decoded as UTF-8 (invalid sequences replaced by U+FFFD), or nothing when it cannot be started or
// ends with a non-zero exit code.
std::optional<std::string> run_reg_exe(const std::vector<std::string>& args);

}  // namespace tinkerly::shell
