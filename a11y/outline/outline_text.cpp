/*
 * Turns outline text back into data and compares two outlines line by line. Parsing relies on the
 * capture numbers of the element-line pattern, so the two must change together. The comparison
 * works on views into its two arguments, trimmed and looked up in sets, and copies text only into
 * its answer. The ref lookup reads only the map of the outline it is given, not the session's
 * registry.
 */
#include "a11y/outline/outline_text.hpp"

#include <unordered_set>
#include <vector>

#include "a11y/outline/outline_patterns.hpp"
#include "a11y/outline/text_util.hpp"
#include "a11y/rules/fold.hpp"

namespace tinkerly::a11y {
namespace {

// Lines at "\n" with a "\r" before it dropped; a final "\n" does not start another line.
std::vector<std::string_view> trimmed_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(trim_white(line));
    start = next;
  }
  return lines;
}

}  // namespace

std::optional<OutlineLine> parse_outline_line(std::string_view line) {
  auto groups = OUTLINE_LINE().captures(line);
  if (!groups) return std::nullopt;
  auto group = [&](std::size_t i) -> std::optional<std::string_view> {
    // Gives none for an index past the captures as well as for a group that took no part in the
    // match.
    return i < groups->size() ? (*groups)[i] : std::nullopt;
  };
  OutlineLine out;
  out.ref = std::string(group(1).value_or(""));
  out.role = std::string(group(2).value_or(""));
  // Group 4 is set for a quoted name, even an empty one. It is unset only when the bare mark
  // matched.
  out.name = group(4) ? std::string(*group(4)) : std::string("[account]");
  std::string_view toggle = group(5).value_or("");
  out.toggle = toggle == " on" ? 1 : toggle == " off" ? 0 : 2;
  out.selected = !group(7).value_or("").empty();
  if (auto value = group(8)) out.value = std::string(*value);
  return out;
}

std::string outline_changes(std::string_view previous, std::string_view now) {
  if (previous == now) return "no change";
  auto before = trimmed_lines(previous);
  auto after = trimmed_lines(now);
  // Sets make the lookup blind to order and to how often a line occurs.
  std::unordered_set<std::string_view> before_set(before.begin(), before.end());
  std::unordered_set<std::string_view> after_set(after.begin(), after.end());

  std::vector<std::string_view> removed;
  for (auto line : before) {
    if (!after_set.contains(line)) removed.push_back(line);
  }
  std::vector<std::string_view> added;
  for (auto line : after) {
    if (!before_set.contains(line)) added.push_back(line);
  }
  // Reached when only indentation, order, line endings or the number of repeats differ.
  if (removed.empty() && added.empty()) return "no change";

  std::size_t changed = removed.size() + added.size();
  std::size_t lines = after.empty() ? 1 : after.size();
  // Tenths keep this in whole numbers: 9 changes of 14 lines give 90 > 84, the whole outline,
  // while 9 of 15 give 90 > 90, false, and the list.
  if (changed > CHANGE_LIST_MAX && changed * 10 > lines * CHANGE_SHARE_TENTHS) {
    return "the window changed:\n" + std::string(now);
  }

  std::string out;
  for (auto line : removed) {
    if (!out.empty()) out.push_back('\n');
    out += "- ";
    out += line;
  }
  for (auto line : added) {
    if (!out.empty()) out.push_back('\n');
    out += "+ ";
    out += line;
  }
  return out;
}

Result<RefEntry> ref_in_last_outline(const Outline* last, std::string_view ref) {
  if (last != nullptr) {
    if (auto found = last->refs.find(std::string(ref)); found != last->refs.end()) return found->second;
  }
  // No outline at all and an unlisted ref end in the same error.
  return a11y_error(code::stale_ref, std::string(ref) + " is not in the last outline: read again.");
}

}  // namespace tinkerly::a11y
