#pragma once
// Unicode helpers of the report: code points, white space, upper case.
#include <string>
#include <string_view>
#include <vector>

namespace tinkerly::report {

// The code points of a UTF-8 text; an ill-formed sequence gives U+FFFD.
std::vector<char32_t> code_points(std::string_view text);
void append_utf8(std::string& out, char32_t c);

// Unicode White_Space.
bool is_white_space(char32_t c);
std::string trim_white_space(std::string_view text);

// Full Unicode upper-casing (ß becomes SS), independent of the user's locale.
std::string to_upper(std::string_view text);

}  // namespace tinkerly::report
