#include "app/core/bundle_path.hpp"

#include <system_error>

#include "platform/process/process.hpp"

namespace tinkerly::core {
namespace {

// "name.app" counts; "..", ".app" (the dot first) and "name.App" do not.
bool has_app_extension(const std::filesystem::path& component) {
    const std::string name = platform::to_utf8(component);
    if (name == "..") return false;
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    return name.compare(dot + 1, std::string::npos, "app") == 0;
}

}  // namespace

std::filesystem::path bundle_path_of(const std::filesystem::path& executable) {
    // Starts at the executable itself and the innermost match wins: /opt/Tool.app/bin/tool gives
    // /opt/Tool.app.
    for (std::filesystem::path p = executable; !p.empty(); p = p.parent_path()) {
        if (has_app_extension(p.filename())) return p;
        // The root is its own parent, so without this check the loop would never end.
        if (p == p.parent_path()) break;
    }
    return executable;
}

std::filesystem::path app_bundle_path() {
    std::error_code error;
    std::filesystem::path executable = platform::current_executable().value_or(std::filesystem::path());
    if (!executable.empty()) {
        auto canonical = std::filesystem::canonical(executable, error);
        if (!error) executable = canonical;
    }
    return bundle_path_of(executable);
}

}  // namespace tinkerly::core
