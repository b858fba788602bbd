#pragma once
// Handing a checked package to its installer: written into a new private folder and started directly (no
// shell), in passive mode.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tinkerly::update {

// Starts a program without waiting for it (platform::spawn_detached in the application).
using StartProgram =
    std::function<std::expected<void, std::string>(const std::filesystem::path&, const std::vector<std::string>&)>;

struct InstallPlan {
    std::filesystem::path package;  // where the package goes
    std::filesystem::path program;  // what is started
    std::vector<std::string> args;
};

// An address whose path ends in ".msi" (any case) is a Windows Installer package run by msiexec.exe;
// anything else is a setup program run itself. `app_args` are handed on so the new copy starts the same way.
InstallPlan plan_install(std::string_view url, const std::filesystem::path& folder,
                         const std::vector<std::string>& app_args);

// Writes `package` into a new folder (mode 0700) under `temp_root` and starts its installer. On failure the
// folder is removed again and the reason is returned.
std::expected<void, std::string> install_package(std::string_view url, std::string_view package,
                                                 const std::filesystem::path& temp_root,
                                                 const std::vector<std::string>& app_args,
                                                 const StartProgram& start);

}  // namespace tinkerly::update
