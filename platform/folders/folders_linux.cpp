#include "platform/folders/folders.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace tinkerly::platform {
namespace {

constexpr const char* kApplicationIdentifier = "com.tinkerly.app";

std::expected<std::filesystem::path, std::string> home_dir() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::unexpected(std::string("the home folder is not known (HOME is not set)"));
    return std::filesystem::path(home);
}

// Reads XDG_DOWNLOAD_DIR="$HOME/..." from the user-dirs file, the way xdg-user-dirs writes it.
std::filesystem::path download_dir_from_user_dirs(const std::filesystem::path& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path file =
        (config && *config ? std::filesystem::path(config) : home / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        constexpr std::string_view key = "XDG_DOWNLOAD_DIR=\"";
        if (!line.starts_with(key) || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.starts_with("$HOME/")) return home / value.substr(6);
        if (value.starts_with("/")) return value;
    }
    return {};
}

// Makes the folder and any missing parents (mode 0755), as a known folder that always exists on Windows. A
// folder that cannot be made is still the known folder: whoever writes into it gets the system's reason.
std::filesystem::path existing_folder(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) break;
    }
    return folder;
}

}  // namespace

std::expected<std::filesystem::path, std::string> downloads_dir() {
    auto home = home_dir();
    if (!home) return home;
    auto configured = download_dir_from_user_dirs(*home);
    return existing_folder(configured.empty() ? *home / "Downloads" : configured);
}

std::expected<std::filesystem::path, std::string> app_data_dir() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return std::filesystem::path(data) / kApplicationIdentifier;
    auto home = home_dir();
    if (!home) return home;
    return *home / ".local" / "share" / kApplicationIdentifier;
}

}  // namespace tinkerly::platform
