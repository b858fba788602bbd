/*
 * Turns the manifest text into a Release, stopping at the first problem. The JSON is read first,
 * then the version, the optional texts and finally the package, which comes from the platform's
 * entry, or from the top level when `platforms` is absent. Helper errors already carry the common
 * prefix and are passed on as they are.
 */
#include "app/update/manifest.hpp"

#include "app/update/json_read.hpp"

namespace tinkerly::update {
namespace {

std::unexpected<std::string> unreadable(std::string why) {
    return std::unexpected("the update manifest is unreadable: " + why);
}

// A member that must be text when it is there.
std::expected<std::optional<std::string>, std::string> optional_text(const Json& object, const char* key) {
    // An absent member gives an empty optional and no error, so the caller decides whether it is
    // required. A JSON null counts as present and is not a string, so it fails.
    auto it = object.find(key);
    if (it == object.end()) return std::optional<std::string>{};
    if (!it->is_string()) return unreadable("`" + std::string(key) + "` is not a text");
    return std::optional<std::string>{it->get<std::string>()};
}

// Fills `release` member by member, so `url` may already be set when `signature` fails;
// parse_manifest drops the release in that case. `where` brings its own leading space.
std::expected<void, std::string> read_package(const Json& holder, std::string_view where, Release& release) {
    for (auto [key, out] : {std::pair{"url", &release.url}, std::pair{"signature", &release.signature}}) {
        auto value = optional_text(holder, key);
        if (!value) return std::unexpected(value.error());
        if (!*value) return unreadable("`" + std::string(key) + "` is missing" + std::string(where));
        *out = std::move(**value);
    }
    return {};
}

}  // namespace

std::expected<Release, std::string> parse_manifest(std::string_view body, std::string_view target) {
    auto json = read_json(body, true);
    if (!json) return unreadable(json.error());
    if (!json->is_object()) return unreadable("it is not an object");

    Release release;
    auto version = optional_text(*json, "version");
    if (!version) return std::unexpected(version.error());
    if (!*version) return unreadable("`version` is missing");
    auto semver = parse_semver(**version);
    if (!semver) return unreadable(semver.error());
    // Moved only after parse_semver has read it; the SemVer holds its own copies of the
    // identifiers.
    release.version = std::move(**version);
    release.semver = std::move(*semver);

    auto notes = optional_text(*json, "notes");
    if (!notes) return std::unexpected(notes.error());
    release.notes = std::move(*notes);
    auto pub_date = optional_text(*json, "pub_date");
    if (!pub_date) return std::unexpected(pub_date.error());
    release.pub_date = std::move(*pub_date);

    auto platforms = json->find("platforms");
    // Once `platforms` exists, a top-level `url` is not looked at, even if the target has no
    // entry.
    if (platforms == json->end()) {
        auto package = read_package(*json, "", release);
        if (!package) return std::unexpected(package.error());
        return release;
    }
    if (!platforms->is_object()) return unreadable("`platforms` is not an object");
    auto entry = platforms->find(std::string(target));
    if (entry == platforms->end()) return unreadable("no entry for " + std::string(target));
    if (!entry->is_object()) return unreadable("the entry for " + std::string(target) + " is not an object");
    auto package = read_package(*entry, " for " + std::string(target), release);
    if (!package) return std::unexpected(package.error());
    return release;
}

}  // namespace tinkerly::update
