#pragma once
// The op protocol: how the keys of a request are read, the one form every error leaves the driver in, and
// the op names.

#include <optional>
#include <string>
#include <string_view>

#include "a11y/records/records.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::a11y {

// A string gives its text; a missing key, any other type or a request that is no object gives "".
std::string text_key(const Json& request, std::string_view key);
// A string gives its text; anything else is absent.
std::optional<std::string> optional_text_key(const Json& request, std::string_view key);
// Only a JSON bool counts; anything else is false.
bool flag_key(const Json& request, std::string_view key);
// The value unchanged; a missing key is null.
Json value_key(const Json& request, std::string_view key);

// A text of the request as a reply quotes it: its first 80 characters, "…" appended when it is longer, so a
// hostile request never comes back whole.
std::string cut_input(std::string_view text);
inline constexpr std::size_t QUOTED_INPUT_LIMIT = 80;

// {"error": code, "message": message, "ok": false}
Json error_reply(A11yError error);

// One of the eleven op names, compared exactly.
bool is_op_name(std::string_view op);
// The ops whose first use in a session starts the take-back watch and the banner.
bool is_acting_op(std::string_view op);

A11yError user_took_control_error();
A11yError make_error(std::string_view code, std::string message);

}  // namespace tinkerly::a11y
