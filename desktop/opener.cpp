/*
 * Decides which addresses may leave the application and hands the accepted ones to xdg-open.
 * opener_allows takes an address apart by hand and compares host and path with a fixed table;
 * open_url asks it before starting anything. navigation_verdict is a separate, earlier decision
 * that looks only at how the address begins, not at the table. Revealing a file skips the table
 * too, as it opens a local folder.
 */
#include "desktop/opener.hpp"

#include <algorithm>
#include <array>

#include "desktop/assets.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::desktop {
namespace {

struct AllowedSite {
    std::string_view host;
    std::string_view path_prefix;  // "" = any path
    bool exact_path = false;
};

constexpr std::array kAllowed = {
    AllowedSite{"onedrive.live.com", ""},
    AllowedSite{"drive.google.com", ""},
    AllowedSite{"www.dropbox.com", ""},
    AllowedSite{"www.icloud.com", ""},
    AllowedSite{"tinkerly.app", ""},
    AllowedSite{"www.tinkerly.app", ""},
    AllowedSite{"api.tinkerly.app", "/auth"},
    AllowedSite{"github.com", "/tinkerly-app/tinkerly", true},
};

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Browsers read %2e as a dot, so the encoded spellings count too, in either case.
// "/auth/%2E%2E/v1" splits into "", "auth", "%2E%2E" and is reported at the third segment.
bool has_dot_segment(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        auto segment = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        auto s = lower(segment);
        if (s == "." || s == ".." || s == "%2e" || s == "%2e%2e" || s == ".%2e" || s == "%2e.") return true;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool opener_allows(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() < scheme.size() || lower(url.substr(0, scheme.size())) != scheme) return false;
    // Browsers drop tabs and line breaks and read a backslash as a slash, so they could see
    // another host than the one cut out below.
    if (url.find_first_of(" \t\r\n\\") != std::string_view::npos) return false;
    std::string_view rest = url.substr(scheme.size());
    auto authority_end = rest.find_first_of("/?#");
    std::string host = lower(rest.substr(0, authority_end));
    if (host.empty() || host.find_first_of("@:%") != std::string::npos) return false;
    std::string_view after = authority_end == std::string_view::npos ? "" : rest.substr(authority_end);
    std::string_view path = after.substr(0, after.find_first_of("?#"));
    // Must come before the prefix comparison: "/auth/../v1/account" begins with "/auth" but leads
    // elsewhere. Dots in the query or fragment do not matter.
    if (has_dot_segment(path)) return false;
    return std::ranges::any_of(kAllowed, [&](const AllowedSite& site) {
        if (host != site.host) return false;
        // Allows one trailing slash and nothing else: the 22 characters of the prefix, or 23
        // ending in '/'. The path, unlike the host, is compared with its case.
        if (site.exact_path) return path == site.path_prefix || (path.size() == site.path_prefix.size() + 1 &&
                                                                  path.starts_with(site.path_prefix) && path.back() == '/');
        return path.starts_with(site.path_prefix);
    });
}

NavigationVerdict navigation_verdict(std::string_view uri, bool new_window) {
    if (new_window) {
        for (std::string_view scheme : {"http:", "https:", "mailto:", "tel:"})
            if (uri.starts_with(scheme)) return NavigationVerdict::open_outside;
        return NavigationVerdict::deny;
    }
    const std::string origin = std::string(kPageOrigin);
    bool own = uri.starts_with(origin + "/") || uri == origin || uri.starts_with("about:blank") || uri.starts_with("blob:");
    return own ? NavigationVerdict::allow : NavigationVerdict::deny;
}

std::expected<void, std::string> open_url(std::string_view url) {
    if (!opener_allows(url)) return std::unexpected(std::string("not allowed to open ") + std::string(url));
    return platform::spawn_detached("/usr/bin/xdg-open", {std::string(url)});
}

std::expected<std::filesystem::path, std::string> folder_to_reveal(const std::filesystem::path& path) {
    std::error_code error;
    // With the error argument a failed lookup does not throw; it gives false and is reported as
    // not found.
    if (!std::filesystem::exists(path, error)) return std::unexpected("file not found: " + platform::to_utf8(path));
    // The folder is opened; file managers that can select the file are not assumed.
    return path.parent_path();
}

std::expected<void, std::string> reveal_item_in_dir(const std::filesystem::path& path) {
    auto folder = folder_to_reveal(path);
    if (!folder) return std::unexpected(folder.error());
    return platform::spawn_detached("/usr/bin/xdg-open", {folder->string()});
}

}  // namespace tinkerly::desktop
