#pragma once
// The login op: the router password the user typed into Tinkerly's own page goes into the router page's one
// password field, and the login button is pressed. The secret is never answered, logged or stored.

#include <string_view>

#include "a11y/driver/driver.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::a11y {

inline constexpr std::size_t ROUTER_SECRET_LIMIT = 128;  // bytes

Result<Json> op_login(Driver& driver, std::string_view secret);

}  // namespace tinkerly::a11y
