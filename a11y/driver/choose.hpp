#pragma once
// Settings that are more than one button: a choice inside a list box (opened, then its item pressed), the list
// box a pressed item belongs to, and the chain of open menus above a menu item.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "a11y/driver/driver.hpp"
#include "a11y/outline/outline_text.hpp"

namespace tinkerly::a11y {

// Opens the list box and presses its item named like the value (folded); with no value, answers that it is open.
Result<Json> choose_in_list_box(Driver& driver, std::string_view ref, const std::optional<std::string>& value,
                                bool confirmed);

// The list box the pressed element belongs to: its nearest list-box ancestor in the snapshot, else the list box
// opened last.
std::optional<ListBoxContext> list_box_context(const Driver& driver, std::string_view element_id);
ListBoxContext open_list_box_record(std::string_view ref, const OutlineLine& line, const Element& window,
                                    std::string_view list_box_id);

std::vector<std::string> menu_path_of(const Driver& driver, std::string_view element_id, ElementKind kind);
std::vector<std::string> extend_menu_path(std::vector<std::string> path, const std::optional<std::string>& name);

// The nearest ancestor of kind list box of the element, from its parent up to the window.
const Element* list_box_ancestor(const std::vector<const Element*>& path);
// Picks, among choice lines, the one inside the list box with this id, else one that is in no list box.
std::optional<OutlineLine> pick_choice(const Driver& driver, const std::vector<OutlineLine>& matches,
                                       const std::optional<std::string>& list_box_id);

}  // namespace tinkerly::a11y
