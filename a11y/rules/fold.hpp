#pragma once
// Text folding and whole-word matching for comparing names from the user with names a window shows.

#include <optional>
#include <string>
#include <string_view>

namespace tinkerly::a11y {

// NFC, invisible characters removed, white space collapsed to single blanks and trimmed, full lower case.
// Invalid UTF-8 is read as U+FFFD.
std::string fold_text(std::string_view text);

// True when `word` occurs in `text` with no letter or digit directly before or after it. Both are folded.
bool contains_word(std::string_view text, std::string_view word);

// Unicode Alphabetic, or a numeric general category (Nd, Nl, No).
bool is_letter_or_digit(char32_t c);

// Iterates the significant words of a folded app name: runs of letters and digits of at least 3 characters
// that are not filler words.
class AppNameWords {
 public:
  explicit AppNameWords(std::string_view folded) : text_(folded) {}
  std::optional<std::string> next_app_name_word();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Unicode White_Space.
bool is_white_space(char32_t c);
// Without leading and trailing Unicode white space.
std::string_view trim_white(std::string_view text);
// True when the text holds no character other than white space.
inline bool is_blank(std::string_view text) { return trim_white(text).empty(); }
// Full Unicode lower-case mapping (root locale), nothing else.
std::string to_lower_full(std::string_view text);

// Decodes the code point at `pos` (U+FFFD for an invalid sequence, consuming one byte) and advances `pos`.
char32_t next_code_point(std::string_view text, std::size_t& pos);

}  // namespace tinkerly::a11y
