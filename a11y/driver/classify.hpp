#pragma once
// Which app keys and pages may be opened, and the Target each allowed pair stands for.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "a11y/records/records.hpp"

namespace tinkerly::a11y {

// The Target, or the refusal message (the callers answer it as not_allowed).
std::expected<Target, std::string> classify_target(std::string_view os_name, std::string_view app,
                                                   const std::optional<std::string>& page);

}  // namespace tinkerly::a11y
