#pragma once
// JSON conventions shared by every module: nlohmann::json (std::map, so object keys are always sorted) and one
// compact writer that never throws on invalid UTF-8 (bad bytes become U+FFFD).
#include <nlohmann/json.hpp>
#include <string>

namespace tinkerly {

using Json = nlohmann::json;

inline std::string to_json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tinkerly
