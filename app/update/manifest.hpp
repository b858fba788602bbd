#pragma once
// The release manifest latest.json: the offered version and, for this platform, the package and its
// signature.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/update/semver.hpp"

namespace tinkerly::update {

// The platform entry this build installs from, when the manifest lists several.
inline constexpr std::string_view kUpdateTarget = "windows-x86_64";

struct Release {
    std::string version;  // as written in the manifest
    SemVer semver;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string url;
    std::string signature;  // base64 of the minisign signature file
};

// Fails with "the update manifest is unreadable: <why>".
std::expected<Release, std::string> parse_manifest(std::string_view body, std::string_view target = kUpdateTarget);

}  // namespace tinkerly::update
