/*
 * Routes a request to the function for its op and brings the result into one reply shape. The user
 * taking control is checked before the op name, so from then on every request gets that error.
 * Most ops return a Result, which answer() flattens; undo and finish build their replies
 * differently. Ops share state through the driver, so an open decides the mode that later requests
 * run in.
 */
#include "a11y/driver/dispatch.hpp"

#include "a11y/driver/act.hpp"
#include "a11y/driver/apply_check.hpp"
#include "a11y/driver/finish_popups.hpp"
#include "a11y/driver/login.hpp"
#include "a11y/driver/protocol.hpp"
#include "a11y/driver/read_open.hpp"
#include "a11y/driver/undo.hpp"

namespace tinkerly::a11y {
namespace {

Json answer(Result<Json> result) { return result ? std::move(*result) : error_reply(std::move(result.error())); }

}  // namespace

Json dispatch_op(Driver& driver, const Json& request) {
  if (driver.took_control->load()) return error_reply(user_took_control_error());
  const std::string op = text_key(request, "op");
  if (!is_op_name(op)) return error_reply({code::bad_request, "Unknown op \"" + cut_input(op) + "\": open, read or act."});

  if (op == "open") {
    // Stored before the page is checked, and set by no other op here, so the flag lasts until the
    // next open, even when this one is refused.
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
  if (op == "undo") {
    // Kept in a local because both op_undo and undo_reply need it.
    const Json restore = value_key(request, "restore");
    auto undone = op_undo(driver, restore);
    if (undone) return std::move(*undone);
    // A failed undo isn't always an error to the caller: undo_reply looks at the restore record
    // and the error and yields either a finished reply or an error to report.
    auto reply = undo_reply(restore, std::move(undone.error()));
    if (auto* finished = std::get_if<Json>(&reply)) return std::move(*finished);
    return error_reply(std::get<A11yError>(std::move(reply)));
  }
  if (op == "apply") {
    return answer(op_apply(driver, text_key(request, "app"), optional_text_key(request, "page"),
                           value_key(request, "path"), value_key(request, "confirm")));
  }
  if (op == "check") return answer(op_check(driver, value_key(request, "restore"), text_key(request, "now")));
  if (op == "login") return answer(op_login(driver, text_key(request, "secret")));
  // op_finish returns a complete reply, not a Result, so it bypasses answer().
  if (op == "finish") return op_finish(driver);
  if (op == "popups") return answer(op_popups(driver, text_key(request, "app")));
  // "grant" and "bluetooth_on" are flows of another operating system.
  return error_reply({code::not_supported, "Only on a Mac."});
}

}  // namespace tinkerly::a11y
