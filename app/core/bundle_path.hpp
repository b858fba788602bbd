#pragma once
#include <filesystem>

namespace tinkerly::core {

// The path reported for the running application: the canonical executable path, or the nearest enclosing
// folder whose name has the extension "app". Never fails (empty when the executable path is unknown).
std::filesystem::path app_bundle_path();

// The rule above over a given path; `app_bundle_path` applies it to the running executable.
std::filesystem::path bundle_path_of(const std::filesystem::path& executable);

}  // namespace tinkerly::core
