#pragma once
// Updating the application in place from the update site's release manifest.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/core/command.hpp"
#include "app/update/fetch.hpp"
#include "app/update/installer.hpp"

namespace tinkerly::update {

// Largest manifest and package read from the site; both are held in memory until checked.
inline constexpr std::size_t kManifestCap = 1u << 20;    // 1 MiB
inline constexpr std::size_t kPackageCap = 256u << 20;   // 256 MiB

struct UpdateSetup {
    std::string key;              // base64 of the minisign public key file; blank turns updating off
    std::string site;             // https origin, no trailing "/"
    std::string running_version;  // semantic version of this build
    Fetcher fetch;
    StartProgram start;
    std::filesystem::path temp_root;    // the package's private folder is made below it
    std::vector<std::string> app_args;  // handed to the installer for the restarted copy
    std::function<void()> end_process;  // after the installer started; never returns in the application
};

// The whole update: check, download, verify, install, end the process. Answers only when it did not end the
// process: with an error text ("no_update" when nothing newer is offered), or null when `end_process`
// returned (tests).
core::Answer run_update(const UpdateSetup& setup);

// The setup the application uses: the built-in key and site, libcurl, the system's temporary folder, and
// ending at once (no exit handling) after the installer started.
UpdateSetup application_update_setup();

}  // namespace tinkerly::update
