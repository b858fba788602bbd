#pragma once
// Finding a recorded element's line again: the outline-line finders, and the menus an element lives in
// (opening them one after the other, reading through them and closing them again).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "a11y/driver/driver.hpp"
#include "a11y/outline/outline_text.hpp"

namespace tinkerly::a11y {

// The element lines of an outline text, parsed, in order (other lines are left out).
std::vector<OutlineLine> element_lines(std::string_view outline);

std::optional<OutlineLine> find_outline_line(std::string_view outline, std::string_view role, std::string_view name);
std::optional<OutlineLine> find_list_box_line(std::string_view outline, std::string_view name);
std::vector<OutlineLine> find_choice_lines(std::string_view outline, std::string_view name);
std::optional<OutlineLine> find_button_line(std::string_view outline, std::string_view name);
std::optional<OutlineLine> find_cancel_button(std::string_view outline);
std::optional<OutlineLine> find_apply_button(std::string_view outline);
std::optional<OutlineLine> keep_if_named(std::optional<OutlineLine> line, std::string_view name);
std::vector<std::string> matching_refs(std::string_view outline, std::string_view role, std::string_view name);

// Opens the named menus in order (a menu already expanded is not pressed again); the Driver's menu path
// becomes the names.
Result<void> open_menu_path(Driver& driver, AppKind kind, const std::vector<std::string>& names);
// Opens the menus, takes the outline line of the element with that role word and name (none when it is not
// shown), and closes the menus again, innermost first.
Result<std::optional<std::string>> read_through_menus(Driver& driver, AppKind kind,
                                                      const std::vector<std::string>& names, std::string_view role,
                                                      std::string_view name);

}  // namespace tinkerly::a11y
