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

enum class NavigationVerdict { allow, open_outside, deny };

// What becomes of a navigation of our page to `uri`: it stays on our own origin; a link that wants a new
// window goes to the user's browser (through the allow list) when it is a web, mail or phone address.
NavigationVerdict navigation_verdict(std::string_view uri, bool new_window);

// Opens an allowed address with the desktop's default handler (xdg-open, started directly).
std::expected<void, std::string> open_url(std::string_view url);

// Shows the file in its folder in the file manager.
std::expected<void, std::string> reveal_item_in_dir(const std::filesystem::path& path);

// The folder that revealing `path` opens: the file's own folder, when the file exists.
std::expected<std::filesystem::path, std::string> folder_to_reveal(const std::filesystem::path& path);

}  // namespace tinkerly::desktop
