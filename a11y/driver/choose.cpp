/*
 * Opens a list box and presses one of its choices, and works out which list box or menu chain an
 * element sits in. choose_in_list_box presses the box through op_act, gathers choice lines from
 * driver.last_outline, lets pick_choice settle between equal names, then presses the winner with a
 * second op_act. Outline lines carry refs while the snapshot tree is keyed by element id, so
 * driver.refs translates between the two. Where the snapshot can't place an element, the context
 * functions fall back to what the driver remembers: open_list_box or menu_path.
 */
#include "a11y/driver/choose.hpp"

#include <algorithm>

#include "a11y/driver/act.hpp"
#include "a11y/driver/lookups.hpp"
#include "a11y/driver/menus.hpp"
#include "a11y/driver/page_rules.hpp"
#include "a11y/driver/protocol.hpp"
#include "a11y/rules/fold.hpp"

namespace tinkerly::a11y {
namespace {

bool supports(const std::vector<Action>& actions, Action action) {
  return std::ranges::find(actions, action) != actions.end();
}

// Returns a copy, so the caller's list stays valid when a later op replaces last_outline. No
// outline or an unknown ref gives an empty list, which callers treat as an element that supports
// nothing.
std::vector<Action> actions_of(const Driver& driver, std::string_view ref) {
  if (!driver.last_outline) return {};
  auto entry = ref_entry(driver.last_outline->refs, ref);
  return entry ? entry->element_actions : std::vector<Action>{};
}

std::optional<std::string> selected_name_below(const Element& list_box) {
  std::vector<const Element*> children;
  for (const auto& child : list_box.children) children.push_back(&child);
  return first_selected_name(children);
}

bool is_choice_role(std::string_view role) { return role == "menu item" || role == "radio" || role == "item"; }

}  // namespace

// The path must hold at least one element, as every path from element_path does. The loop starts
// below the last entry, so a list box is never its own ancestor: with 4 entries it looks at
// indexes 2, 1, 0 and returns the innermost box.
const Element* list_box_ancestor(const std::vector<const Element*>& path) {
  for (std::size_t i = path.size() - 1; i-- > 0;) {
    if (path[i]->kind == ElementKind::ListBox) return path[i];
  }
  return nullptr;
}

// Two passes, so that a match inside the wanted box wins even when an unrelated match stands
// earlier in the outline. A match whose ref no longer resolves is skipped in both.
std::optional<OutlineLine> pick_choice(const Driver& driver, const std::vector<OutlineLine>& matches,
                                       const std::optional<std::string>& list_box_id) {
  if (driver.snapshot) {
    for (const auto& match : matches) {
      auto id = driver.refs.lookup_ref(match.ref);
      if (!id || !list_box_id) continue;
      auto path = element_path(*driver.snapshot, *id);
      if (!path) continue;
      const Element* box = list_box_ancestor(*path);
      if (box && box->id == *list_box_id) return match;
    }
  }
  for (const auto& match : matches) {
    auto id = driver.refs.lookup_ref(match.ref);
    if (!id) continue;
    // Without a snapshot nothing can be said about ancestors, so the first match with a live ref
    // is taken.
    if (!driver.snapshot) return match;
    auto path = element_path(*driver.snapshot, *id);
    // An element the snapshot doesn't contain counts as being in no list box. A match that sits in
    // a different list box is passed over, so a same-named choice of another setting isn't
    // pressed.
    if (!path || !list_box_ancestor(*path)) return match;
  }
  return std::nullopt;
}

Result<Json> choose_in_list_box(Driver& driver, std::string_view ref, const std::optional<std::string>& value,
                                bool confirmed) {
  // Read before the opening press, while last_outline still describes the closed box.
  const auto actions = actions_of(driver, ref);
  std::string_view opening;
  if (supports(actions, Action::Expand)) opening = "expand";
  else if (supports(actions, Action::Invoke)) opening = "invoke";
  else {
    return std::unexpected(A11yError{code::unsupported_action,
                                     std::string(ref) + " can't be opened; set_value its choice instead."});
  }
  auto opened = op_act(driver, ref, opening, std::nullopt, confirmed);
  // A refused or failed opening is answered as it is, and no choice is looked for.
  if (!opened) return opened;

  std::string_view wanted = value ? trim_white(*value) : std::string_view();
  // A missing value and one of white space only are treated alike: the box is left open and the
  // reply tells the caller how to go on.
  if (wanted.empty()) {
    return Json{{"ok", true},
                {"change", "none"},
                {"changes", opened->value("changes", Json(nullptr))},
                {"now", opened->value("now", Json(nullptr))},
                {"message", std::string(ref) + " is open: select the choice you want from it, or select " +
                                std::string(ref) + " again with value set to that choice's name."}};
  }
  std::vector<OutlineLine> candidates, matches;
  const std::string folded = fold_text(wanted);
  if (driver.last_outline) {
    for (auto& line : element_lines(driver.last_outline->text)) {
      if (!is_choice_role(line.role)) continue;
      // The copy into matches has to come before the move into candidates, which empties the line.
      // Both sides are folded, so the comparison is looser than the exact one in
      // find_choice_lines.
      if (fold_text(line.name) == folded) matches.push_back(line);
      candidates.push_back(std::move(line));
    }
  }
  if (auto picked = pick_choice(driver, matches, driver.refs.lookup_ref(ref))) {
    // The actions are looked up again for the picked item, because the list read earlier belongs
    // to the list box itself.
    std::string_view press = supports(actions_of(driver, picked->ref), Action::Select) ? "select" : "invoke";
    return op_act(driver, picked->ref, press, std::nullopt, confirmed);
  }
  std::string shown;
  for (const auto& c : candidates) {
    if (!shown.empty()) shown += ", ";
    shown += "\"" + c.name + "\"";
  }
  // Lists every choice line found, including those outside this box, so the caller can retry with
  // a name that is shown.
  return std::unexpected(A11yError{code::not_found, std::string(ref) + " has no choice called \"" + cut_input(wanted) +
                                                        "\"; it shows: " + (shown.empty() ? "none" : shown) + "."});
}

// Each nested step must succeed: the element is in the snapshot, it has a list box above it, and
// that box has a ref whose outline line parses. If one fails, the answer is open_list_box, which
// may be empty.
std::optional<ListBoxContext> list_box_context(const Driver& driver, std::string_view element_id) {
  if (driver.snapshot) {
    if (auto path = element_path(*driver.snapshot, element_id)) {
      if (const Element* box = list_box_ancestor(*path)) {
        if (auto ref = ref_for_id(driver.refs, box->id); ref && driver.last_outline) {
          if (auto entry = ref_entry(driver.last_outline->refs, *ref)) {
            if (auto line = parse_outline_line(entry->line)) {
              // The value printed on the line comes first; a box that prints none is described by
              // its first selected descendant with a name.
              return ListBoxContext{*ref, line->name, line->value ? line->value : selected_name_below(*box)};
            }
          }
        }
      }
    }
  }
  return driver.open_list_box;
}

ListBoxContext open_list_box_record(std::string_view ref, const OutlineLine& line, const Element& window,
                                    std::string_view list_box_id) {
  ListBoxContext record{std::string(ref), line.name, line.value};
  if (!record.value) {
    // element_path ends at the element asked for, so back() is the list box itself. The value
    // stays empty if the box isn't in the window or has nothing selected.
    if (auto path = element_path(window, list_box_id)) record.value = selected_name_below(*path->back());
  }
  return record;
}

std::vector<std::string> menu_path_of(const Driver& driver, std::string_view element_id, ElementKind kind) {
  if (kind != ElementKind::MenuItem) return {};
  std::optional<std::vector<const Element*>> path;
  if (driver.snapshot) path = element_path(*driver.snapshot, element_id);
  // A path of one entry means the element is the root and has nothing above it. That case and an
  // unknown element both use the remembered menu path.
  if (!path || path->size() < 2) return driver.menu_path;
  std::vector<std::string> names;
  // Stops before the last entry, so the item's own name is left out: for window, File, Export, PDF
  // the result is File, Export. Ancestors that aren't menu items, and blank names, are skipped.
  for (std::size_t i = 0; i + 1 < path->size(); ++i) {
    const Element* e = (*path)[i];
    if (e->kind != ElementKind::MenuItem) continue;
    std::string_view name = trim_white(e->name);
    if (!name.empty()) names.emplace_back(name);
  }
  return names.empty() ? driver.menu_path : names;
}

std::vector<std::string> extend_menu_path(std::vector<std::string> path, const std::optional<std::string>& name) {
  if (name) path.push_back(*name);
  return path;
}

}  // namespace tinkerly::a11y
