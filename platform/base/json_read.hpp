#pragma once
// The one way JSON text from outside the process is read (service lines, page messages, files, downloads).
// Nesting is bounded at parse time: nlohmann's copy, comparison and dump() recurse once per level, so a value
// that came in deeper than the stack allows would end the process the first time it is copied or written.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "platform/base/json.hpp"

namespace tinkerly {

// Far above anything the service, the page or our own files produce.
inline constexpr std::size_t kMaxJsonDepth = 256;

enum class DuplicateKeys { last_wins, refuse };

struct JsonReadError {
    enum class Kind { syntax, too_deep, duplicate_key };
    Kind kind = Kind::syntax;
    // The reader's description, e.g. "syntax error while parsing value - invalid literal; last read: 'x'",
    // "nesting deeper than 256 levels" or "duplicate field `id`".
    std::string fault;
    // Where the fault was found: the offending byte's 0-based offset (the text's size when the reader could
    // not say where, as for a number out of range).
    std::size_t byte = 0;

    // The fault followed by " at line L column C" (1-based line, 0-based column of `byte`), or the fault
    // alone for a duplicate key.
    std::string text(std::string_view json_text) const;
};

std::expected<Json, JsonReadError> parse_json(std::string_view text,
                                              DuplicateKeys duplicates = DuplicateKeys::last_wins,
                                              std::size_t max_depth = kMaxJsonDepth);

}  // namespace tinkerly
