/*
 * Walks UTF-8 text with next_code_point, which moves pos past what it reads, so that cuts fall
 * between characters and never inside one.
 */
#include "a11y/outline/text_util.hpp"

#include "a11y/rules/fold.hpp"

namespace tinkerly::a11y::outline {

std::string collapse_ws(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool gap = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = pos;
    char32_t c = next_code_point(text, pos);
    if (is_white_space(c)) {
      // White space at the start leaves no gap because out is still empty. A gap at the end is
      // never written, since the blank waits for the next character: "  a  b " becomes "a b".
      gap = !out.empty();
      continue;
    }
    if (gap) out.push_back(' ');
    gap = false;
    out.append(text.substr(start, pos - start));
  }
  return out;
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) next_code_point(text, pos);
  return count;
}

std::string_view first_chars(std::string_view text, std::size_t limit) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < limit && pos < text.size(); ++n) next_code_point(text, pos);
  return text.substr(0, pos);
}

}  // namespace tinkerly::a11y::outline
