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

// How the argument and record readers name a value they did not expect ("integer `5`", "string \"x\"").
inline std::string describe_json_value(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
        case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
        case Json::value_t::string: return "string " + to_json_text(value);
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

}  // namespace tinkerly
