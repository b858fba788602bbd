#pragma once
// The ops that complete a task: "finish" presses the OK of a Control Panel sheet that still waits for it,
// "popups" lists the dialogs an app shows.

#include <optional>
#include <string_view>

#include "a11y/driver/driver.hpp"
#include "a11y/outline/outline_text.hpp"
#include "a11y/rules/pattern.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::a11y {

Json op_finish(Driver& driver);
Result<Json> op_popups(Driver& driver, std::string_view app);

void collect_popups(const Element& element, const RefRegistry& refs, Json& records);
// The first enabled button line of the outline whose name matches the pattern.
std::optional<OutlineLine> find_element_by_pattern(std::string_view outline, const Pattern& pattern);

}  // namespace tinkerly::a11y
