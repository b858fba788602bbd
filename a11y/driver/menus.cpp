/*
 * Finds lines in outline text by role and name, and walks the driver through nested menus. The
 * finders are pure text searches. open_menu_path presses each menu from the outermost inward and
 * reads the window again after each press, since the next level is looked up in the fresh outline.
 * read_through_menus builds on it: it opens the path, copies one line and closes the menus again.
 * Both replace driver.last_outline and driver.snapshot together, so that refs, text and tree
 * describe the same reading.
 */
#include "a11y/driver/menus.hpp"

#include <algorithm>
#include <ranges>

#include "a11y/driver/finish_popups.hpp"
#include "a11y/driver/read_open.hpp"
#include "a11y/rules/patterns.hpp"

namespace tinkerly::a11y {
namespace {

// The callback returns true to go on and false to stop, so the scan ends at the first hit.
std::optional<OutlineLine> first_line(std::string_view outline, auto&& test) {
  std::optional<OutlineLine> found;
  for_each_outline_line(outline, [&](std::string_view, const OutlineLine& line) {
    if (!test(line)) return true;
    found = line;
    return false;
  });
  return found;
}

A11yError menu_missing(std::string_view name) {
  return {code::not_found, "The menu \"" + std::string(name) + "\" is not there any more."};
}

}  // namespace

std::vector<OutlineLine> element_lines(std::string_view outline) {
  std::vector<OutlineLine> lines;
  for_each_outline_line(outline, [&](std::string_view, const OutlineLine& line) {
    lines.push_back(line);
    return true;
  });
  return lines;
}

// Names are compared exactly, with no folding. If several lines share role and name, the first in
// the outline is returned.
std::optional<OutlineLine> find_outline_line(std::string_view outline, std::string_view role, std::string_view name) {
  return first_line(outline, [&](const OutlineLine& l) { return l.role == role && l.name == name; });
}

std::optional<OutlineLine> find_list_box_line(std::string_view outline, std::string_view name) {
  return find_outline_line(outline, "list box", name);
}

// Returns every match and not just the first, because the same choice name can appear under
// different list boxes.
std::vector<OutlineLine> find_choice_lines(std::string_view outline, std::string_view name) {
  std::vector<OutlineLine> found;
  for_each_outline_line(outline, [&](std::string_view, const OutlineLine& l) {
    if ((l.role == "menu item" || l.role == "radio" || l.role == "item") && l.name == name) found.push_back(l);
    return true;
  });
  return found;
}

std::optional<OutlineLine> find_button_line(std::string_view outline, std::string_view name) {
  return find_outline_line(outline, "button", name);
}

// Unlike the apply search below, which goes through find_element_by_pattern and its enabled-only
// rule, this one takes a cancel button whatever its state.
std::optional<OutlineLine> find_cancel_button(std::string_view outline) {
  return first_line(outline, [](const OutlineLine& l) { return l.role == "button" && CANCEL_BUTTON().matches(l.name); });
}

std::optional<OutlineLine> find_apply_button(std::string_view outline) {
  return find_element_by_pattern(outline, APPLY_BUTTON());
}

std::optional<OutlineLine> keep_if_named(std::optional<OutlineLine> line, std::string_view name) {
  if (line && line->name == name) return line;
  return std::nullopt;
}

// Refs come back in outline order, so a position in the list can tell apart elements with the same
// role and name.
std::vector<std::string> matching_refs(std::string_view outline, std::string_view role, std::string_view name) {
  std::vector<std::string> refs;
  for_each_outline_line(outline, [&](std::string_view, const OutlineLine& l) {
    if (l.role == role && l.name == name) refs.push_back(l.ref);
    return true;
  });
  return refs;
}

// Names run from the outermost menu to the innermost. An empty list presses nothing and just
// clears menu_path.
Result<void> open_menu_path(Driver& driver, AppKind kind, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    if (!driver.last_outline) return std::unexpected(menu_missing(name));
    auto line = find_outline_line(driver.last_outline->text, "menu item", name);
    if (!line) return std::unexpected(menu_missing(name));
    auto entry = driver.last_outline->refs.find(line->ref);
    if (entry == driver.last_outline->refs.end()) return std::unexpected(A11yError{code::stale_ref, "The menu is gone."});
    // A menu that is already open is not pressed, as a second press could close it. The current
    // outline then serves for the next name too.
    if (entry->second.line.find(" expanded") != std::string::npos) continue;
    auto id = driver.refs.lookup_ref(line->ref);
    if (!id) return std::unexpected(A11yError{code::stale_ref, "The menu is gone."});
    const auto& actions = entry->second.element_actions;
    // Expand is preferred because it can only open; Invoke is for menus that don't offer it.
    Action open = std::ranges::find(actions, Action::Expand) != actions.end() ? Action::Expand : Action::Invoke;
    if (auto pressed = driver.backend->act_on_element(*id, open, std::nullopt); !pressed) {
      return std::unexpected(pressed.error());
    }
    auto read = read_target_window(driver, kind, driver.read_wait);
    if (!read) return std::unexpected(read.error());
    // This ends the life of entry and actions, which point into the old outline, so both must be
    // used before this line.
    driver.last_outline = std::move(read->outline);
    driver.snapshot = std::move(read->window);
  }
  // Set only once every level is open; after an error the driver keeps its former menu_path.
  driver.menu_path = names;
  return {};
}

// An error means the menus couldn't be opened, while an empty optional means they opened but no
// such element was there.
Result<std::optional<std::string>> read_through_menus(Driver& driver, AppKind kind,
                                                      const std::vector<std::string>& names, std::string_view role,
                                                      std::string_view name) {
  if (auto opened = open_menu_path(driver, kind, names); !opened) return std::unexpected(opened.error());
  std::optional<std::string> result;
  if (driver.last_outline) {
    if (auto line = find_outline_line(driver.last_outline->text, role, name)) {
      if (auto entry = driver.last_outline->refs.find(line->ref); entry != driver.last_outline->refs.end()) {
        // Copied before the closing loop, whose readings replace the outline the line comes from.
        result = entry->second.line;
      }
    }
  }
  // Closes from the innermost menu outward, because collapsing an outer one first would take the
  // inner ones off the window. For File, Export the order is Export, then File.
  for (const auto& menu : std::views::reverse(names)) {
    if (!driver.last_outline) break;
    std::optional<OutlineLine> open_menu;
    for_each_outline_line(driver.last_outline->text, [&](std::string_view text, const OutlineLine& l) {
      // Only a menu shown as expanded is wanted, so one that closed along with another is skipped.
      if (text.find(" expanded") == std::string_view::npos || l.role != "menu item" || l.name != menu) return true;
      open_menu = l;
      return false;
    });
    if (!open_menu) continue;
    auto id = driver.refs.lookup_ref(open_menu->ref);
    auto entry = driver.last_outline->refs.find(open_menu->ref);
    if (!id || entry == driver.last_outline->refs.end()) continue;
    const auto& actions = entry->second.element_actions;
    if (std::ranges::find(actions, Action::Collapse) == actions.end()) continue;
    // Closing is best effort: a menu that can't be collapsed is passed over, and the result
    // already found is still returned.
    if (!driver.backend->act_on_element(*id, Action::Collapse, std::nullopt)) continue;
    // If this reading fails, the previous outline and snapshot stay in use for the menus still to
    // close.
    if (auto read = read_target_window(driver, kind, driver.read_wait)) {
      driver.last_outline = std::move(read->outline);
      driver.snapshot = std::move(read->window);
    }
  }
  // Cleared even if a menu stayed open, so later ops don't take this visit for the path the user
  // is on.
  driver.menu_path.clear();
  return result;
}

}  // namespace tinkerly::a11y
