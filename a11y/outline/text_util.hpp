#pragma once
// Small UTF-8 helpers the outline needs: collapsing Unicode white space, counting and cutting by characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace tinkerly::a11y::outline {

// Every run of white space becomes one blank; none at either end.
std::string collapse_ws(std::string_view text);
// Number of code points (an invalid byte counts as one).
std::size_t char_count(std::string_view text);
// The first `limit` code points of `text`.
std::string_view first_chars(std::string_view text, std::size_t limit);

}  // namespace tinkerly::a11y::outline
