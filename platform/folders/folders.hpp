#pragma once
// Known folders (Linux stand-ins for the Windows known folders).
#include <expected>
#include <filesystem>
#include <string>

namespace tinkerly::platform {

// The user's Downloads folder: XDG_DOWNLOAD_DIR from user-dirs.dirs, else $HOME/Downloads; made (with its
// parents) when it is missing, so a fresh account can save into it. Fails only when it cannot be resolved
// (no home folder); one that cannot be made is answered all the same.
std::expected<std::filesystem::path, std::string> downloads_dir();

// The application data folder: $XDG_DATA_HOME/com.tinkerly.app, else ~/.local/share/com.tinkerly.app.
std::expected<std::filesystem::path, std::string> app_data_dir();

}  // namespace tinkerly::platform
