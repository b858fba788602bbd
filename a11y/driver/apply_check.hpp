#pragma once
// The apply op (a browser change the user agreed to, carried out exactly as it was asked) and the check op
// (whether a change is in place and saved).

#include <optional>
#include <string>
#include <string_view>

#include "a11y/driver/driver.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::a11y {

Result<Json> op_apply(Driver& driver, std::string_view app, const std::optional<std::string>& page, const Json& path,
                      const Json& confirm);
Result<Json> op_check(Driver& driver, const Json& record, std::string_view now);

// Whether an outline line shows the change a confirm record asks for.
bool change_shown(const Json& confirm, bool wanted_on, std::string_view line);

}  // namespace tinkerly::a11y
