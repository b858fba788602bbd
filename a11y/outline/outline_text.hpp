#pragma once
// Reading outline text back: one element line into its parts, and two outlines into the text of what changed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "a11y/outline/outline.hpp"
#include "a11y/records/records.hpp"

namespace tinkerly::a11y {

struct OutlineLine {
  std::string ref;
  std::string role;
  std::string name;                  // inside its quotes, or "[account]"
  std::optional<std::string> value;  // inside its quotes; none for no value or a bracketed one ([hidden])
  bool selected = false;
  std::uint8_t toggle = 2;           // 1 on, 0 off, 2 neither
  friend bool operator==(const OutlineLine&, const OutlineLine&) = default;
};

// The parts of an element line; none for text, heading, group label, window and overflow lines.
std::optional<OutlineLine> parse_outline_line(std::string_view line);

// Calls visit(text, parsed) for each element line of the outline (a "\r" before its "\n" dropped) until it
// answers false.
template <class F>
void for_each_outline_line(std::string_view outline, F&& visit) {
  std::size_t start = 0;
  while (start < outline.size()) {
    std::size_t end = outline.find('\n', start);
    if (end == std::string_view::npos) end = outline.size();
    std::string_view line = outline.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto parsed = parse_outline_line(line)) {
      if (!visit(line, *parsed)) return;
    }
  }
}

// More changed lines than this may be answered with the whole new outline...
inline constexpr std::size_t CHANGE_LIST_MAX = 8;
// ...when they are more than this share (in tenths) of the new outline's lines.
inline constexpr std::size_t CHANGE_SHARE_TENTHS = 6;

// "no change", the removed ("- ") and added ("+ ") lines, or "the window changed:\n" and the new outline
// when most of it changed. Indentation and order do not count.
std::string outline_changes(std::string_view previous, std::string_view now);

// The entry of a ref that the last outline showed. A ref given earlier in the session but absent from the last
// outline (or no outline yet) is stale_ref "{ref} is not in the last outline: read again.".
Result<RefEntry> ref_in_last_outline(const Outline* last, std::string_view ref);

}  // namespace tinkerly::a11y
