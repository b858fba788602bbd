#pragma once
// The relay commands: each makes one call to the Tinkerly service and answers its result.
#include <expected>
#include <filesystem>
#include <string>

#include "app/core/command.hpp"

namespace tinkerly::bridge {

void register_bridge_commands(core::CommandBodies& bodies);

// The folder two levels above the running executable (helper set-up), or "no app bundle" / the OS error.
std::expected<std::filesystem::path, std::string> helper_bundle_dir();
std::expected<std::filesystem::path, std::string> helper_bundle_dir(const std::filesystem::path& executable);

}  // namespace tinkerly::bridge
