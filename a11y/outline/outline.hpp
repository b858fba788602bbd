#pragma once
// The outline: the indented text the service reads instead of another application's window, one line per
// thing a person would notice, with a ref such as "b12" on every element that can be operated.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "a11y/records/records.hpp"

namespace tinkerly::a11y {

// Quoting limits, in characters.
inline constexpr std::size_t WINDOW_TITLE_LIMIT = 80;
inline constexpr std::size_t ELEMENT_NAME_LIMIT = 80;  // the name of an actionable element's line
inline constexpr std::size_t VALUE_LIMIT = 80;
inline constexpr std::size_t TEXT_LIMIT = 160;
inline constexpr std::size_t HEADING_LIMIT = 80;
inline constexpr std::size_t GROUP_LABEL_LIMIT = 80;
// A user name shorter than this (after folding) is never looked for: it would hide too much.
inline constexpr std::size_t MIN_USER_NAME_CHARS = 3;

struct RefEntry {
  std::vector<Action> element_actions;
  std::string line;  // the element's outline line without its indentation
  bool password = false;
  ElementKind kind = ElementKind::Button;
  friend bool operator==(const RefEntry&, const RefEntry&) = default;
};

using RefMap = std::unordered_map<std::string, RefEntry>;

struct Outline {
  std::string text;
  RefMap refs;
};

// Refs given in a session: the same element keeps its ref across reads and opens, numbers are never reused.
struct RefRegistry {
  std::unordered_map<std::string, std::string> ref_by_id;
  std::unordered_map<std::string, std::string> id_by_ref;
  std::map<char, std::uint32_t> ref_counters;  // the last number given per letter

  // The element id behind a ref, or none.
  std::optional<std::string> lookup_ref(std::string_view ref) const;
};

struct OutlineLimits {
  std::size_t max_depth = 40;      // deeper elements are left out silently
  std::size_t max_elements = 300;  // element lines shown at most
  std::size_t max_chars = 12000;   // bytes of element lines (indentation, text, newline) shown at most
};

// The limits every window read uses.
inline constexpr OutlineLimits READ_LIMITS{40, 300, 12000};

// Renders a window tree. The tree passed in is not changed. Never fails: every window gives its window line.
Outline render_outline(const Element& window, RefRegistry& registry, const OutlineLimits& limits,
                       const std::vector<std::string>& user_names);

// Label normalisation of a tree: derived names, items named by their child, names lent to controls, and
// same-named children merged into their parent.
Element element_label(Element tree);

// The quoted form of a text: "[account]" when it identifies the user's account, else the text with white
// space collapsed, cut to `limit` characters ("…" appended when cut), double quotes turned into apostrophes,
// inside double quotes.
std::string quote_name(const std::vector<std::string>& user_names, std::string_view text, std::size_t limit);

// The overflow line's text, without its newline.
std::string overflow_line(std::size_t not_shown);

}  // namespace tinkerly::a11y
