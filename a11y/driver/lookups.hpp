#pragma once
// Small look-ups in a read window, an outline line and a recorded change, shared by the ops.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "a11y/outline/outline.hpp"
#include "a11y/records/records.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::a11y {

// Same JSON type and equal value; unlike Json's ==, an integer never equals a float.
bool json_same(const Json& a, const Json& b);

// Whether the outline line already shows what a recorded change set.
bool change_in_place(const Json& record, std::string_view line);

// The elements from the root down to the first element (pre-order) with this id; none without one.
std::optional<std::vector<const Element*>> element_path(const Element& tree, std::string_view id);

void collect_selected_names(const Element& element, std::vector<std::string>& names);
std::optional<std::string> first_selected_name(const std::vector<const Element*>& elements);

std::optional<RefEntry> outline_ref_entry(std::string_view ref, const Outline& outline);

A11yError window_gone_error(const Target& target);

// Every element of the tree for which the test holds, in pre-order.
void find_elements(const Element& element, const std::function<bool(const Element&)>& test,
                   std::vector<const Element*>& found);

}  // namespace tinkerly::a11y
