/*
 * Judges presses from the outline line and kind of the element pressed. One check refuses
 * purchases and asks for confirmation of presses that cannot be taken back; the other sorts a
 * press into reversible, irreversible or none. A reversible result carries a record of the state
 * before the press, so it has to be computed while the outline still shows that state. Radios need
 * the surrounding lines as well, since undoing one means selecting its predecessor. The remaining
 * helpers find the Done button that tells whether a sheet's change went through.
 */
#include "a11y/driver/change.hpp"

#include <algorithm>
#include <vector>

#include "a11y/driver/change_record.hpp"
#include "a11y/driver/page_rules.hpp"
#include "a11y/rules/fold.hpp"
#include "a11y/rules/patterns.hpp"

namespace tinkerly::a11y {
namespace {

bool supports(const RefEntry& entry, Action action) {
  return std::ranges::find(entry.element_actions, action) != entry.element_actions.end();
}

// The views point into the given text, which must outlive them. Blank lines are kept, but a final
// newline adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The previously selected radio of the pressed radio's group: same indentation, bounded by the first line
// that is indented less, nearest before first, then after.
Classification radio_rule(const Driver& driver, std::string_view ref) {
  // Without an outline, or without the ref in it, no earlier choice can be named, so the press
  // counts as irreversible.
  if (!driver.last_outline) return {change_irreversible, nullptr};
  auto lines = text_lines(driver.last_outline->text);
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < lines.size() && !at; ++i) {
    auto parsed = parse_outline_line(lines[i]);
    if (parsed && parsed->ref == ref) at = i;
  }
  if (!at) return {change_irreversible, nullptr};
  const std::size_t indentation = line_indentation(lines[*at]);
  auto winner = [&](std::size_t i) { return selected_radio_at(lines[i], indentation); };
  // Starts on the line above the pressed one. With A selected and C pressed in the group A, B, C,
  // it passes B and records A. More deeply indented lines are passed over; a less indented one,
  // which includes a blank line in an indented group, ends the search.
  for (std::size_t i = *at; i-- > 0;) {
    if (line_indentation(lines[i]) < indentation) break;
    if (auto w = winner(i)) return {change_reversible, select_record(w->name)};
  }
  for (std::size_t i = *at + 1; i < lines.size(); ++i) {
    if (line_indentation(lines[i]) < indentation) break;
    if (auto w = winner(i)) return {change_reversible, select_record(w->name)};
  }
  // Also reached when the pressed radio is itself the selected one, because its own line is not
  // examined.
  return {change_irreversible, nullptr};
}

// Records the state before the press: toggle 1 is stored as on, so undoing means switching it on
// again.
Classification toggle_change(const OutlineLine& line) {
  return {change_reversible, toggle_record(line.role, line.name, line.toggle == 1)};
}

Classification classify_parsed(const Driver& driver, std::string_view ref, Action a, const RefEntry& entry,
                               const OutlineLine& line) {
  const ElementKind m = entry.kind;
  const bool has_state = line.toggle != 2;
  if (a != Action::Invoke) {
    // Comes before the tests by kind, so a toggle on any element that shows a state can be undone.
    if (a == Action::Toggle && has_state) return toggle_change(line);
    if (m == ElementKind::Radio) {
      if (a == Action::Expand || a == Action::Collapse || a == Action::Focus || a == Action::Scroll) return {};
      if (a == Action::Select) return radio_rule(driver, ref);
      return {change_irreversible, nullptr};
    }
    if (a == Action::Expand || a == Action::Collapse || a == Action::Focus || a == Action::Scroll) return {};
    if (a == Action::SetValue || a == Action::Increment || a == Action::Decrement) {
      // Undo needs the old value. A slider showing 40 is reversible whether it is set or stepped,
      // and 40 goes into the record; one showing no value is irreversible, as are other kinds.
      if ((m == ElementKind::ListBox || m == ElementKind::Slider) && line.value) {
        return {change_reversible, value_undo_record(line.role, line.name, *line.value)};
      }
      return {change_irreversible, nullptr};
    }
    if (a == Action::Select && (m == ElementKind::Item || m == ElementKind::Tab || m == ElementKind::TreeItem)) return {};
    return {change_irreversible, nullptr};
  }
  switch (m) {
    case ElementKind::Toggle:
    case ElementKind::Item:
    case ElementKind::TreeItem:
    case ElementKind::MenuItem:
      if (has_state) return toggle_change(line);
      return {change_irreversible, nullptr};
    case ElementKind::Radio: return radio_rule(driver, ref);
    // Invoking a list box counts as opening it; picking an option is a press of its own.
    case ElementKind::ListBox: return {};
    default: return {change_irreversible, nullptr};
  }
}

}  // namespace

Result<std::optional<Json>> check_app_press(Action action, const RefEntry& entry) {
  if (action != Action::Invoke && action != Action::Toggle && action != Action::Select) return std::optional<Json>();
  auto line = parse_outline_line(entry.line);
  // "[account]" is treated as no name, so the word rules see an empty text instead of the mark.
  std::string name = line && line->name != "[account]" ? line->name : std::string();
  // Purchases are tested first, so a name matching both rules is denied outright and never offered
  // for confirmation.
  if (PURCHASE_WORDS().deny_matches(name)) {
    return std::unexpected(A11yError{code::denied, "Tinkerly never presses \"" + name +
                                                       "\": buying and paying are the user's. Give the user steps if "
                                                       "it is needed."});
  }
  if (is_irreversible_text(name)) return std::optional<Json>(press_confirm_record(action, entry.kind, line));
  return std::optional<Json>();
}

Classification classify_change(const Driver& driver, std::string_view ref, Action action, const RefEntry& entry) {
  auto line = parse_outline_line(entry.line);
  if (entry.kind == ElementKind::Button && line) {
    const std::string& name = line->name;
    bool ellipsis = name.ends_with("…") || (name.size() >= 3 && name.ends_with("..."));
    // These buttons lead on to something or leave a sheet, so the press itself counts as no
    // change. OK is among them just while a sheet is pending.
    if (ellipsis || SHEET_EXIT_BUTTON().matches(name) || NAV_BUTTON().matches(name) ||
        (driver.pending_sheet_kind != AppKind::None && OK_BUTTON().matches(name))) {
      return {};
    }
  }
  // A menu item that can expand opens a submenu, so invoking it changes nothing yet.
  if (entry.kind == ElementKind::MenuItem && action == Action::Invoke && supports(entry, Action::Expand)) return {};
  // Without a usable name no record could find the element again, so invoke, toggle and set value
  // count as irreversible and other actions as no change.
  if (!line || line->name == "[account]") {
    if (action == Action::Invoke || action == Action::Toggle || action == Action::SetValue) {
      return {change_irreversible, nullptr};
    }
    return {};
  }
  Classification c = classify_parsed(driver, ref, action, entry, *line);
  // A null record stays null. Others get the app and page, so that undo knows where to look; both
  // are empty when no target is open.
  if (c.record.is_object()) {
    c.record["app"] = driver.open_target ? std::string(app_key(driver.open_target->kind)) : std::string();
    c.record["page"] = driver.open_target ? driver.open_target->text : std::string();
  }
  return c;
}

// Looks at the name alone, and a match with either rule is enough to make the button not harmless.
bool is_harmless_button(const OutlineLine& line) {
  return !is_irreversible_text(line.name) && !CONFIRM_BUTTON().matches(line.name);
}

std::optional<OutlineLine> find_done_button(std::string_view outline) {
  for (auto raw : text_lines(outline)) {
    auto line = parse_outline_line(raw);
    if (line && line->role == "button" && DONE_BUTTON().matches(line->name)) return line;
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> commit_change(
    const std::optional<std::pair<std::string, std::string>>& pending, std::string_view outline) {
  // A Done button still on show means the sheet is open and the change unsaved, so nothing is
  // committed yet.
  if (!pending || find_done_button(outline)) return std::nullopt;
  return pending;
}

// Counts bytes, not characters: two spaces give 2, and a line of nothing but white space gives its
// full length.
std::size_t line_indentation(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    std::size_t next = pos;
    char32_t c = next_code_point(line, next);
    if (!is_white_space(c)) break;
    pos = next;
  }
  return pos;
}

// Indentation must match exactly, since a radio at another depth belongs to a different group. An
// "[account]" radio is passed over because its label could not be used to select it again.
std::optional<OutlineLine> selected_radio_at(std::string_view line, std::size_t indentation) {
  if (line_indentation(line) != indentation) return std::nullopt;
  auto parsed = parse_outline_line(line);
  if (!parsed || parsed->role != "radio" || !parsed->selected || parsed->name == "[account]") return std::nullopt;
  return parsed;
}

}  // namespace tinkerly::a11y
