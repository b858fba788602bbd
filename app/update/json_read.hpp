#pragma once
// Reading a JSON document fetched from the update site.
#include <expected>
#include <string>
#include <string_view>

#include "platform/base/json.hpp"

namespace tinkerly::update {

// One JSON value of any kind, or the reader's message followed by " at line L column C". With
// `reject_duplicates`, an object at any depth that names a member twice fails with "duplicate field `<name>`".
std::expected<Json, std::string> read_json(std::string_view text, bool reject_duplicates = false);

}  // namespace tinkerly::update
