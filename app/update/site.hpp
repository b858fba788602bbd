#pragma once
// The update site and the key its releases are signed with. Built in on purpose: a public key is no secret,
// and a key or address read from outside would let whoever can write there choose what gets installed.
#include <string_view>

#include "app/core/identity.hpp"
#include "app/update/update_key.hpp"  // UPDATE_KEY, set by the build

namespace tinkerly::update {

inline constexpr std::string_view UPDATE_SITE = "https://updates.tinkerly.app";

// The running build's version.
inline constexpr std::string_view kRunningVersion = core::kVersion;

}  // namespace tinkerly::update
