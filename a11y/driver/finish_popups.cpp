/*
 * Presses the OK button of a sheet that was left pending, and lists the dialogs an app shows.
 * Finishing reads the sheet's window and searches its outline text; listing opens the app and
 * walks the element tree that op_open leaves in the snapshot. Both rely on the driver's ref
 * registry to link elements with refs.
 */
#include "a11y/driver/finish_popups.hpp"

#include "a11y/driver/page_rules.hpp"
#include "a11y/driver/read_open.hpp"
#include "a11y/rules/fold.hpp"
#include "a11y/rules/patterns.hpp"

namespace tinkerly::a11y {
namespace {

// Walks the whole subtree in order, going into buttons and texts too. Texts are joined by one
// space, and a button the registry doesn't know is listed with a null ref.
void collect_popup_buttons(const Element& element, const RefRegistry& refs, Json& buttons, std::string& text) {
  for (const auto& child : element.children) {
    std::string_view name = trim_white(child.name);
    if (!name.empty() && child.kind == ElementKind::Button) {
      auto ref = ref_for_id(refs, child.id);
      buttons.push_back(Json{{"name", std::string(name)}, {"ref", ref ? Json(*ref) : Json(nullptr)}});
    } else if (!name.empty() && child.kind == ElementKind::Text) {
      if (!text.empty()) text += ' ';
      text += name;
    }
    collect_popup_buttons(child, refs, buttons, text);
  }
}

}  // namespace

Json op_finish(Driver& driver) {
  const AppKind kind = driver.pending_sheet_kind;
  // Cleared before the attempt, so a sheet is tried once: a second finish answers closed false,
  // even if the first press failed.
  driver.pending_sheet_kind = AppKind::None;
  bool closed = false;
  if (kind != AppKind::None && !driver.took_control->load()) {
    // No waiting: a window that can't be read now counts as nothing to close, not as an error.
    if (auto read = read_target_window(driver, kind, std::chrono::milliseconds(0))) {
      if (auto ok = find_element_by_pattern(read->outline.text, OK_BUTTON())) {
        if (auto id = driver.refs.lookup_ref(ok->ref)) {
          // True means the press was accepted; the window is not read again to see it gone.
          closed = driver.backend->act_on_element(*id, Action::Invoke, std::nullopt).has_value();
        }
      }
    }
  }
  return Json{{"ok", true}, {"closed", closed}};
}

Result<Json> op_popups(Driver& driver, std::string_view app) {
  auto opened = op_open(driver, app, std::nullopt, Json(nullptr));
  if (!opened) {
    // A wait for authorisation is itself a popup for the caller, so it becomes a record with auth
    // true. Other errors are passed on.
    if (opened.error().code == code::needs_auth) {
      return Json{{"ok", true},
                  {"popups", Json::array({Json{{"auth", true}, {"title", ""}, {"text", ""}, {"buttons", Json::array()}}})}};
    }
    return std::unexpected(opened.error());
  }
  Element window = driver.snapshot ? *driver.snapshot : Element{};
  Json records = Json::array();
  collect_popups(window, driver.refs, records);
  return Json{{"ok", true}, {"popups", std::move(records)}};
}

void collect_popups(const Element& element, const RefRegistry& refs, Json& records) {
  if (is_dialog_role(element.role)) {
    Json buttons = Json::array();
    std::string text;
    collect_popup_buttons(element, refs, buttons, text);
    records.push_back(Json{{"auth", false},
                           {"title", std::string(trim_white(element.name))},
                           {"text", std::move(text)},
                           {"buttons", std::move(buttons)}});
    // Stops at the outermost dialog. One nested inside gets no record of its own, but its buttons
    // and texts are already in this one.
    return;
  }
  for (const auto& child : element.children) collect_popups(child, refs, records);
}

std::optional<OutlineLine> find_element_by_pattern(std::string_view outline, const Pattern& pattern) {
  std::optional<OutlineLine> found;
  for_each_outline_line(outline, [&](std::string_view text, const OutlineLine& line) {
    // Returning true moves on to the next line, and false ends the search at the first match. The
    // disabled mark is read from the raw text of the line.
    if (trim_white(text).ends_with("(disabled)") || line.role != "button" || !pattern.matches(line.name)) return true;
    found = line;
    return false;
  });
  return found;
}

}  // namespace tinkerly::a11y
