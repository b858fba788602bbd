#pragma once
// One op request in, one op reply out.

#include "a11y/driver/driver.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::a11y {

// Always answers an object with "ok"; errors in the form {"error", "message", "ok": false}.
Json dispatch_op(Driver& driver, const Json& request);

}  // namespace tinkerly::a11y
