/*
 * Carries one update through in a fixed order: key and address checks, manifest download, version
 * decision, package download, signature check, installer start, process end. A failing step
 * returns its error text at once, so the package bytes reach install_package only after
 * verify_signature has accepted them. Fetching, starting the installer and ending the process come
 * in through UpdateSetup, which application_update_setup fills with libcurl, a detached spawn and
 * _exit.
 */
#include "app/update/update_now.hpp"

#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

#include "app/update/curl_fetch.hpp"
#include "app/update/manifest.hpp"
#include "app/update/minisign.hpp"
#include "app/update/semver.hpp"
#include "app/update/site.hpp"
#include "platform/http/curl_library.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::update {
namespace {

std::string trimmed(const std::string& text) {
    constexpr const char* blanks = " \t\r\n\f\v";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    // Both searches succeed here because a non-blank character exists. For " ab\n" the first is at
    // 1 and the last at 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The manifest address must parse and be https; nothing is fetched otherwise.
std::expected<void, std::string> check_address(const std::string& address) {
    if (auto ready = platform::curl_library_ready(); !ready) return std::unexpected(ready.error());
    std::unique_ptr<CURLU, UrlFree> url(curl_url());
    if (!url) return std::unexpected(std::string("the update address could not be read"));
    // With flags 0 libcurl does not guess a missing scheme, so an empty site, which gives
    // "/latest.json", already fails here.
    CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0);
    if (code != CURLUE_OK) return std::unexpected(std::string(curl_url_strerror(code)) + ": " + address);
    char* scheme = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
        return std::unexpected("the update address has no scheme: " + address);
    // The scheme is libcurl's allocation. It is copied and freed before the comparison, so the
    // error return below cannot leak it.
    std::string scheme_text(scheme);
    curl_free(scheme);
    if (scheme_text != "https") return std::unexpected("the update address must use https: " + address);
    return {};
}

bool success(long status) { return status >= 200 && status <= 299; }

std::vector<std::string> own_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    // The first entry is the program itself, not an argument. The list is empty when the file
    // could not be read, and erasing from an empty vector is undefined.
    if (!args.empty()) args.erase(args.begin());
    return args;
}

}  // namespace

core::Answer run_update(const UpdateSetup& setup) {
    std::string key_text = trimmed(setup.key);
    if (key_text.empty() || key_text == UPDATE_KEY_PLACEHOLDER)
        return std::unexpected(std::string("this build has no update key"));

    std::string address = setup.site + "/latest.json";
    if (auto checked = check_address(address); !checked) return std::unexpected(checked.error());
    // The key and the running version are parsed before the first fetch, so a build that has
    // either one wrong fails without network traffic.
    auto key = parse_public_key(key_text);
    if (!key) return std::unexpected(key.error());
    auto current = parse_semver(setup.running_version);
    if (!current) return std::unexpected(current.error());

    auto manifest = setup.fetch({address, "application/json", kManifestCap});
    if (!manifest) return std::unexpected(manifest.error());
    // 204 also lies within 200 to 299, so it must be handled before success(), or its empty body
    // would go to the manifest parser.
    if (manifest->status == 204) return std::unexpected(std::string("no_update"));
    if (!success(manifest->status))
        return std::unexpected("Update manifest request failed with status: " + std::to_string(manifest->status));
    auto release = parse_manifest(manifest->body);
    if (!release) return std::unexpected(release.error());
    if (!should_offer_update(*current, release->semver)) return std::unexpected(std::string("no_update"));

    auto package = setup.fetch({release->url, "application/octet-stream", kPackageCap});
    if (!package) return std::unexpected(package.error());
    if (!success(package->status))
        return std::unexpected("Download request failed with status: " + std::to_string(package->status));
    // The announced version is passed along too: a package signed for 0.8.0 but offered as 1.0.0
    // is refused even though its bytes are unchanged.
    if (auto verified = verify_signature(*key, release->signature, package->body, release->version); !verified)
        return std::unexpected(verified.error());

    auto installed = install_package(release->url, package->body, setup.temp_root, setup.app_args, setup.start);
    if (!installed) return std::unexpected(installed.error());
    setup.end_process();
    return Json(nullptr);
}

UpdateSetup application_update_setup() {
    UpdateSetup setup;
    setup.key = std::string(UPDATE_KEY);
    setup.site = std::string(UPDATE_SITE);
    setup.running_version = std::string(kRunningVersion);
    setup.fetch = curl_fetch;
    setup.start = [](const std::filesystem::path& program, const std::vector<std::string>& args) {
        return platform::spawn_detached(program, args);
    };
    std::error_code error;
    setup.temp_root = std::filesystem::temp_directory_path(error);
    if (error) setup.temp_root = "/tmp";
    setup.app_args = own_arguments();
    setup.end_process = [] {
        // _exit does not flush stdio buffers, so output still held in them would be lost without
        // this call.
        std::fflush(nullptr);
        ::_exit(0);
    };
    return setup;
}

}  // namespace tinkerly::update
