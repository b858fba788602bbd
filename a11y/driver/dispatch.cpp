#include "a11y/driver/dispatch.hpp"

#include "a11y/driver/act.hpp"
#include "a11y/driver/finish_popups.hpp"
#include "a11y/driver/protocol.hpp"
#include "a11y/driver/read_open.hpp"

namespace tinkerly::a11y {
namespace {

Json answer(Result<Json> result) { return result ? std::move(*result) : error_reply(std::move(result.error())); }

// Ops whose handlers come with the acting half of the driver.
Json not_available(std::string_view op) {
  return error_reply({code::not_supported,
                      "The \"" + std::string(op) + "\" op is not available in this version of Tinkerly yet: read, "
                      "open, act, popups and finish are. Give the user steps instead."});
}

}  // namespace

Json dispatch_op(Driver& driver, const Json& request) {
  if (driver.took_control->load()) return error_reply(user_took_control_error());
  const std::string op = text_key(request, "op");
  if (!is_op_name(op)) return error_reply({code::bad_request, "Unknown op \"" + op + "\": open, read or act."});

  if (op == "open") {
    driver.read_only = flag_key(request, "read_only");
    auto page = optional_text_key(request, "page");
    if (driver.read_only && !(page && page->starts_with("router:"))) {
      return error_reply({code::not_allowed, "Read-only pages are the home router's own (router:<its address>)."});
    }
    return answer(op_open(driver, text_key(request, "app"), page, value_key(request, "path")));
  }
  if (op == "read") return answer(op_read(driver, flag_key(request, "full")));
  if (op == "act") {
    return answer(op_act(driver, text_key(request, "ref"), text_key(request, "action"),
                         optional_text_key(request, "value"), flag_key(request, "confirmed")));
  }
  if (op == "finish") return op_finish(driver);
  if (op == "popups") return answer(op_popups(driver, text_key(request, "app")));
  if (op == "grant" || op == "bluetooth_on") {
    // Both are flows of another operating system.
    if (driver.os_name != "macos") return error_reply({code::not_supported, "Only on a Mac."});
  }
  return not_available(op);
}

}  // namespace tinkerly::a11y
