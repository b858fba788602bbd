#pragma once
// The `--a11y-status` probe: one JSON line on standard output, no window.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tinkerly::core {

// True when any argument (the program path included) is exactly "--a11y-status".
bool wants_a11y_status(std::span<const std::string_view> args);

// {"path":"<path>","trusted":true} and one line feed.
std::string a11y_status_line(const std::filesystem::path& path);

}  // namespace tinkerly::core
