#pragma once
// Small UTF-8 helpers the outline needs: trimming and collapsing Unicode white space, cutting by characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace tinkerly::a11y::outline {

bool is_white_space(char32_t c);
// Drops Unicode white space at both ends.
std::string_view trim_ws(std::string_view text);
inline bool is_blank(std::string_view text) { return trim_ws(text).empty(); }
// Every run of white space becomes one blank; none at either end.
std::string collapse_ws(std::string_view text);
// Number of code points (an invalid byte counts as one).
std::size_t char_count(std::string_view text);
// The first `limit` code points of `text`.
std::string_view first_chars(std::string_view text, std::size_t limit);

}  // namespace tinkerly::a11y::outline
