/*
 * Types the password into the router page that is open and reports whether the login form went
 * away. It reads the window, finds the one password field and a login button, types, presses,
 * waits, and reads again to compare. An earlier op must have set open_target and open_kind, and a
 * successful login leaves the new outline and snapshot in the driver.
 */
#include "a11y/driver/login.hpp"

#include <algorithm>

#include "a11y/driver/lookups.hpp"
#include "a11y/driver/page_rules.hpp"
#include "a11y/driver/read_open.hpp"
#include "a11y/rules/fold.hpp"
#include "a11y/rules/patterns.hpp"

namespace tinkerly::a11y {
namespace {

bool is_login_button(const Element& e) {
  return e.kind == ElementKind::Button && LOGIN_BUTTON().matches(trim_white(e.name));
}

}  // namespace

Result<Json> op_login(Driver& driver, std::string_view secret) {
  if (!driver.open_target || !router_address(driver.open_target->text)) {
    return a11y_error(code::not_allowed, "Tinkerly types a password only into the home router's login page.");
  }
  if (secret.empty() || secret.size() > ROUTER_SECRET_LIMIT) return a11y_error(code::bad_request, "No router password given.");
  if (driver.open_kind == AppKind::None) return a11y_error(code::not_open, "Open the router page first (op open).");

  auto read = read_target_window(driver, driver.open_kind, driver.read_wait);
  if (!read) return std::unexpected(read.error());
  // The fields as the page has them: the private-content pass marks every text field that is no search box as
  // private, a username field included.
  std::vector<const Element*> fields;
  find_elements(read->unredacted, [](const Element& e) { return e.password; }, fields);
  // With no field, or with two as on a form that asks for a repeat, nothing is typed.
  if (fields.size() != 1) {
    return a11y_error(code::no_login, "The router page shows no single password field to log in with.");
  }
  // This id is also what the second read is searched for.
  const std::string field_id = fields.front()->id;
  if (auto typed = driver.backend->enter_secret(field_id, secret); !typed) return std::unexpected(typed.error());
  std::vector<const Element*> buttons;
  find_elements(read->unredacted, is_login_button, buttons);
  // Without a button the typed text is left as it is and the second read decides. With several,
  // the first is pressed.
  if (!buttons.empty()) {
    if (auto pressed = driver.backend->act_on_element(buttons.front()->id, Action::Invoke, std::nullopt); !pressed) {
      return std::unexpected(pressed.error());
    }
  }
  // Waits three seconds at most, or less when read_wait is set shorter.
  driver.clock->sleep_for(std::min(driver.read_wait, std::chrono::milliseconds(3000)));
  auto after = read_target_window(driver, driver.open_kind, driver.read_wait);
  if (!after) return std::unexpected(after.error());
  std::vector<const Element*> left;
  // Logged in means that the field and every login button are gone; one left over gives false.
  find_elements(after->unredacted, [&](const Element& e) { return e.id == field_id || is_login_button(e); }, left);
  // The reply must take its copy of the outline text before the outline is moved into the driver.
  Json reply{{"ok", true}, {"logged_in", left.empty()}, {"outline", after->outline.text}};
  driver.last_outline = std::move(after->outline);
  driver.snapshot = std::move(after->window);
  return reply;
}

}  // namespace tinkerly::a11y
