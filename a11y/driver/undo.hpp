#pragma once
// The undo op: a change act made is put back from its restore record, the way a user would: the place opened
// again, the same element found by role word and name, pressed, read again and checked.

#include <string>
#include <string_view>
#include <variant>

#include "a11y/driver/driver.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::a11y {

Result<Json> op_undo(Driver& driver, const Json& record);
// A needs_auth failure becomes a reply whose "check" object the service sends back as op check after the user
// answered the prompt; every other failure is the error itself.
std::variant<Json, A11yError> undo_reply(const Json& record, A11yError error);

bool restore_state_shown(const Json& record, std::string_view line);
std::string expected_line(const Json& record);

}  // namespace tinkerly::a11y
