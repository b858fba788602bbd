/*
 * Reads request keys without failing on wrong types and builds the error replies. The four key
 * readers share find_key, so a request that is no object behaves like one with the key missing.
 * The op checks compare against two fixed lists.
 */
#include "a11y/driver/protocol.hpp"

#include "a11y/outline/text_util.hpp"

#include <algorithm>
#include <array>

namespace tinkerly::a11y {
namespace {

// The pointer leads into the request and is valid only while that lives unchanged. A key holding
// null gives a pointer to that null, not nullptr.
const Json* find_key(const Json& request, std::string_view key) {
  if (!request.is_object()) return nullptr;
  auto it = request.find(key);
  return it == request.end() ? nullptr : &*it;
}

// The array size must equal the number of names: a missing one would leave an empty view, and
// is_op_name("") would turn true.
constexpr std::array<std::string_view, 11> op_names = {"act",   "open",  "read",   "undo",   "login",       "check",
                                                        "apply", "grant", "popups", "finish", "bluetooth_on"};
// Each of these must also stand in op_names; read, login, popups and finish are the ops left out.
constexpr std::array<std::string_view, 7> acting_ops = {"act", "open", "undo", "apply", "check", "grant", "bluetooth_on"};

}  // namespace

std::string text_key(const Json& request, std::string_view key) {
  const Json* value = find_key(request, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::optional<std::string> optional_text_key(const Json& request, std::string_view key) {
  const Json* value = find_key(request, key);
  if (value && value->is_string()) return value->get<std::string>();
  return std::nullopt;
}

bool flag_key(const Json& request, std::string_view key) {
  const Json* value = find_key(request, key);
  return value && value->is_boolean() && value->get<bool>();
}

Json value_key(const Json& request, std::string_view key) {
  const Json* value = find_key(request, key);
  return value ? *value : Json(nullptr);
}

std::string cut_input(std::string_view text) {
  const std::string_view shown = outline::first_chars(text, QUOTED_INPUT_LIMIT);
  // A smaller size shows that something was cut, so a text of exactly 80 characters gets no "…".
  return shown.size() < text.size() ? std::string(shown) + "…" : std::string(shown);
}

Json error_reply(A11yError error) {
  return Json{{"ok", false}, {"error", std::string(error.code)}, {"message", std::move(error.message)}};
}

bool is_op_name(std::string_view op) { return std::ranges::find(op_names, op) != op_names.end(); }
bool is_acting_op(std::string_view op) { return std::ranges::find(acting_ops, op) != acting_ops.end(); }

A11yError user_took_control_error() {
  return {code::user_took_control, "The user took back control. Don't operate apps again in this task."};
}

A11yError make_error(std::string_view code, std::string message) { return {code, std::move(message)}; }

}  // namespace tinkerly::a11y
