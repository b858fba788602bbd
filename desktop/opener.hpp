#pragma once
// The link opener: which addresses the page may open in the user's browser, and opening them.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tinkerly::desktop {

// True only for the secure addresses of the allow list (cloud drives, the product's site, its sign-in pages
// on the API host, its source page). Addresses with user info, a port, or "." / ".." segments never match.
bool opener_allows(std::string_view url);

// Opens an allowed address with the desktop's default handler (xdg-open, started directly).
std::expected<void, std::string> open_url(std::string_view url);

// Shows the file in its folder in the file manager.
std::expected<void, std::string> reveal_item_in_dir(const std::filesystem::path& path);

// The folder that revealing `path` opens: the file's own folder, when the file exists.
std::expected<std::filesystem::path, std::string> folder_to_reveal(const std::filesystem::path& path);

}  // namespace tinkerly::desktop
