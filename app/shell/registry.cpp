#include "app/shell/registry.hpp"

#include "platform/base/utf8.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::shell {

std::optional<std::string> run_reg_exe(const std::vector<std::string>& args) {
    auto output = platform::run_and_capture(platform::windows_tool_path("reg.exe"), args);
    if (!output || output->exit_code != 0) return std::nullopt;
    return platform::to_valid_utf8(output->standard_output);
}

}  // namespace tinkerly::shell
