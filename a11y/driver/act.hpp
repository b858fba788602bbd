#pragma once
// The act op: one press, switch, choice, step or typing on an element of the last outline, under the safety
// rules, with the change it made and how to take it back.

#include <optional>
#include <string>
#include <string_view>

#include "a11y/driver/driver.hpp"
#include "a11y/outline/outline_text.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::a11y {

// The most characters (Unicode scalar values) one set_value types.
inline constexpr std::size_t SET_VALUE_LIMIT = 200;

Result<Json> op_act(Driver& driver, std::string_view ref, std::string_view action, const std::optional<std::string>& value,
                    bool confirmed);

std::optional<Action> parse_action(std::string_view word);
std::string target_display_name(const std::optional<Target>& target);
// The navigation step of a pressed line: none for the account mark and for buttons that close a sheet.
std::optional<OutlineLine> path_step_of(const OutlineLine& line);

// Pages about privacy and security that may be read but never acted on: not_allowed, or nothing.
std::optional<A11yError> acting_refusal(const Driver& driver);

}  // namespace tinkerly::a11y
