/*
 * Parses text with the JSON library and turns its exceptions into an error string. While parsing,
 * a callback keeps one set of member names per open object, so a repeated name is noticed although
 * the finished value would no longer show it. Library messages lose their own prefix and gain a
 * row and column worked out from the byte offset.
 */
#include "app/update/json_read.hpp"

#include <set>
#include <vector>

namespace tinkerly::update {
namespace {

std::string position_text(std::string_view text, std::size_t byte) {
    std::size_t row = 1, col = 0;
    for (std::size_t i = 0; i < text.size() && i < byte; ++i) {
        if (text[i] == '\n') {
            ++row;
            col = 0;
        } else {
            ++col;
        }
    }
    return " at line " + std::to_string(row) + " column " + std::to_string(col);
}

// The library's texts start with "[json.exception.parse_error.N] parse error at line L, column C: "; the
// position is given our own way instead.
std::string without_prefix(const std::string& what) {
    if (what.rfind("[json.exception.", 0) != 0) return what;
    auto colon = what.find(": ");
    if (what.find("parse error") != std::string::npos && colon != std::string::npos) return what.substr(colon + 2);
    auto bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

}  // namespace

std::expected<Json, std::string> read_json(std::string_view text, bool reject_duplicates) {
    std::vector<std::set<std::string>> open_objects;
    std::string duplicate;
    try {
        Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
            if (!reject_duplicates) return true;
            if (event == Json::parse_event_t::object_start) {
                open_objects.emplace_back();
            } else if (event == Json::parse_event_t::object_end) {
                if (!open_objects.empty()) open_objects.pop_back();
            } else if (event == Json::parse_event_t::key && !open_objects.empty() && duplicate.empty()) {
                // Only the first repeat is kept and parsing goes on, so a later syntax error is
                // reported instead of the duplicate.
                if (!open_objects.back().insert(parsed.get<std::string>()).second) duplicate = parsed.get<std::string>();
            }
            return true;
        };
        Json value = Json::parse(text.begin(), text.end(), watch);
        if (!duplicate.empty()) return std::unexpected("duplicate field `" + duplicate + "`");
        return value;
    } catch (const Json::parse_error& e) {
        // The library counts bytes from 1, so its first byte becomes offset 0; the zero check
        // keeps the unsigned subtraction from wrapping.
        return std::unexpected(without_prefix(e.what()) + position_text(text, e.byte == 0 ? 0 : e.byte - 1));
    } catch (const Json::exception& e) {
        // Numbers out of range and the like carry no position: the end of the text is named.
        return std::unexpected(without_prefix(e.what()) + position_text(text, text.size()));
    }
}

}  // namespace tinkerly::update
