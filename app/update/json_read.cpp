/*
 * Hands the text to the shared JSON parser and, on failure, passes it again so the error can be
 * put into words.
 */
#include "app/update/json_read.hpp"

#include "platform/base/json_read.hpp"

namespace tinkerly::update {

std::expected<Json, std::string> read_json(std::string_view text, bool reject_duplicates) {
    auto parsed = parse_json(text, reject_duplicates ? DuplicateKeys::refuse : DuplicateKeys::last_wins);
    if (!parsed) return std::unexpected(parsed.error().text(text));
    return std::move(*parsed);
}

}  // namespace tinkerly::update
