#pragma once
// The update site and the key its releases are signed with. Built in on purpose: a public key is no secret,
// and a key or address read from outside would let whoever can write there choose what gets installed.
#include <string_view>

#include "app/core/identity.hpp"

namespace tinkerly::update {

inline constexpr std::string_view UPDATE_SITE = "https://updates.tinkerly.app";

// Base64 of the minisign public key file (comment line and key line). Empty turns updating off.
inline constexpr std::string_view UPDATE_KEY =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQzE0QTlGMzFCMjU4MzAxMwpSV1FUTUZpeU1aOUt3UlJKWlhydkNqbnJuNXJ6"
    "VXU4OS9ZdTFJV1UxQzJpcTRldUFDQnJBeGtTZAo=";

// The running build's version.
inline constexpr std::string_view kRunningVersion = core::kVersion;

}  // namespace tinkerly::update
