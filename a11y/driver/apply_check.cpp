/*
 * Carries out a browser change the user has agreed to, and tells whether an earlier change is
 * still in place. Applying opens the page anew, walks the recorded path if the setting is not yet
 * on show, and presses once the gate's fresh confirm record agrees with the one the user saw.
 * Checking answers from the committed changes where it can, and otherwise replays the record to
 * find the line again. Both work through the driver's last outline, which presses can replace, so
 * lines are looked up again after navigation. An outline line, not the press's own success,
 * decides whether an apply is verified.
 */
#include "a11y/driver/apply_check.hpp"

#include <algorithm>

#include "a11y/driver/act.hpp"
#include "a11y/driver/change.hpp"
#include "a11y/driver/change_record.hpp"
#include "a11y/driver/classify.hpp"
#include "a11y/driver/lookups.hpp"
#include "a11y/driver/menus.hpp"
#include "a11y/driver/page_rules.hpp"
#include "a11y/driver/protocol.hpp"
#include "a11y/driver/read_open.hpp"
#include "a11y/driver/replay.hpp"
#include "a11y/outline/outline_text.hpp"

namespace tinkerly::a11y {
namespace {

// Shared by both dead ends of op_apply: the setting's line is not found, or no candidate asks for
// the same confirmation.
A11yError not_where_asked() { return {code::not_found, "That setting is not where it was when the user was asked."}; }

// False when there is no outline or the ref is unknown, so the caller then falls back to invoke.
bool supports(const Driver& driver, std::string_view ref, Action action) {
  if (!driver.last_outline) return false;
  auto entry = ref_entry(driver.last_outline->refs, ref);
  return entry && std::ranges::find(entry->element_actions, action) != entry->element_actions.end();
}

// Equal as JSON values, a missing key counting as null.
bool same_key(const Json& a, const Json& b, std::string_view key) {
  return json_same(record_value(a, key), record_value(b, key));
}

}  // namespace

// Judges by kind. A toggle value of 2 means the line has no on/off state, so it never counts as
// shown, whichever state is wanted.
bool change_shown(const Json& confirm, bool wanted_on, std::string_view text) {
  auto line = parse_outline_line(text);
  if (!line) return false;
  const std::string kind = record_text(confirm, "kind");
  if (kind == "toggle") return line->toggle != 2 && (line->toggle == 1) == wanted_on;
  if (kind == "value") {
    auto value = record_optional_text(confirm, "value");
    // A confirm record without a value is met by a line without one, not by any line.
    return value ? line->value == value : !line->value;
  }
  if (kind == "choose") {
    // With "combo" the line is the list box, whose value must equal the chosen label; without it
    // the line is the option itself and must be selected.
    if (record_optional_text(confirm, "combo")) {
      auto label = record_optional_text(confirm, "label");
      return label ? line->value == label : !line->value;
    }
    return line->selected;
  }
  return false;
}

Result<Json> op_apply(Driver& driver, std::string_view app, const std::optional<std::string>& page, const Json& path,
                      const Json& confirm) {
  auto target = classify_target(driver.os_name, app, page);
  if (!target) return std::unexpected(A11yError{code::not_allowed, target.error()});
  const std::string kind = record_text(confirm, "kind");
  if (!is_browser(target->kind) || (kind != "toggle" && kind != "value" && kind != "choose")) {
    return a11y_error(code::not_supported, "Only a switch, choice or value on a page that asks first is redone this way.");
  }
  // An option may not be on show until its list box is opened, so a combo choice looks for the
  // list box first. With combo "Theme" and label "Dark", the search is for list box "Theme", and
  // "Dark" is sought after it opens.
  const auto combo = kind == "choose" ? record_optional_text(confirm, "combo") : std::nullopt;
  const std::string word = combo ? "list box" : record_text(confirm, "word");
  const std::string name = combo ? *combo : record_text(confirm, "label");
  const auto on = record_flag(confirm, "on");
  // "on" is the state before the change, so the wanted state is its opposite: on false gives
  // wanted_on true. Without the flag, on is wanted.
  const bool wanted_on = on ? !*on : true;

  auto read = open_and_read(driver, *target, path);
  if (!read) return std::unexpected(read.error());
  // The lookups and presses below work from the driver's state, so the page just read must be
  // stored there before any of them run.
  driver.open_kind = target->kind;
  driver.open_target = *target;
  driver.last_outline = std::move(read->outline);
  driver.snapshot = std::move(read->window);

  const std::vector<Json> steps = path.is_array() ? std::vector<Json>(path.begin(), path.end()) : std::vector<Json>{};
  // The path is walked just when the setting is not already on show. A step without a matching
  // line is skipped, not failed; the search after the loop decides whether the walk arrived.
  if (!find_outline_line(driver.last_outline->text, word, name)) {
    for (const auto& step : steps) {
      if (!driver.last_outline) break;
      auto line = find_outline_line(driver.last_outline->text, record_text(step, "word"), record_text(step, "label"));
      if (!line) continue;
      // Steps run unconfirmed: the user's yes covers the final press, not the navigation towards
      // it.
      auto pressed = op_act(driver, line->ref, record_text(step, "action"), std::nullopt, false);
      if (!pressed) return std::unexpected(pressed.error());
    }
  }
  // Set after the walk, so the driver holds the whole recorded path even if no step had to be
  // pressed.
  driver.path = steps;

  auto found = driver.last_outline ? find_outline_line(driver.last_outline->text, word, name) : std::nullopt;
  if (!found) return std::unexpected(not_where_asked());
  const std::string display(app_display_name(target->kind));
  const auto found_entry = outline_ref_entry(found->ref, *driver.last_outline);
  // If the setting already shows the wanted state, pressing could turn it back: a switch that is
  // already on would go off. The reply is therefore ok with change "none".
  if (found_entry && change_shown(confirm, wanted_on, found_entry->line)) {
    return Json{{"ok", true},
                {"change", "none"},
                {"changed", false},
                {"verified", true},
                {"app", display},
                {"now", found_entry ? Json(found_entry->line) : Json(nullptr)}};
  }

  std::vector<std::string> candidates;
  if (combo) {
    auto opened = op_act(driver, found->ref, supports(driver, found->ref, Action::Expand) ? "expand" : "invoke",
                         std::nullopt, false);
    if (!opened) return std::unexpected(opened.error());
    if (driver.last_outline) {
      // Several options can share a word and label, so all matches are kept and the gate
      // comparison below picks among them.
      candidates = matching_refs(driver.last_outline->text, record_text(confirm, "word"), record_text(confirm, "label"));
    }
  } else {
    candidates.push_back(found->ref);
  }
  const std::string action_text = record_text(confirm, "action");
  auto action = parse_action(action_text);
  if (!action) return a11y_error(code::bad_request, "Unknown action \"" + cut_input(action_text) + "\".");
  const auto value = record_optional_text(confirm, "value");
  const auto gate_value = *action == Action::SetValue ? value : std::nullopt;

  std::optional<std::string> picked;
  for (const auto& ref : candidates) {
    if (!driver.last_outline) break;
    auto entry = outline_ref_entry(ref, *driver.last_outline);
    auto id = driver.refs.lookup_ref(ref);
    if (!entry || !id) continue;
    auto gate = act_gate(driver, *id, *action, gate_value, *entry);
    // A candidate the gate refuses, or would press without asking, cannot be the one the user was
    // asked about.
    if (!gate || !*gate) continue;
    const Json& asked = **gate;
    bool same = true;
    // All six keys must agree, with missing and null equal. A differing "combo", for instance,
    // rules out an option of the same name in another list. "on" is not compared here.
    for (const char* key : {"kind", "word", "label", "action", "value", "combo"}) same = same && same_key(asked, confirm, key);
    if (same) {
      picked = ref;
      break;
    }
  }
  if (!picked) return std::unexpected(not_where_asked());

  auto pressed = op_act(driver, *picked, action_text, value, true);
  if (!pressed) return pressed;
  Json reply = std::move(*pressed);
  const Json now = reply.value("now", Json(nullptr));
  // The line after the press decides: these two fields are overwritten with true once it shows the
  // wanted state.
  if (now.is_string() && change_shown(confirm, wanted_on, now.get<std::string>())) {
    reply["changed"] = true;
    reply["verified"] = true;
    return reply;
  }
  // This is a normal reply with ok false, not an error result, so the caller still gets the line
  // as it now stands.
  return Json{{"ok", false},
              {"error", "not_verified"},
              {"message", "The setting does not show the change after it."},
              {"app", display},
              {"now", now}};
}

Result<Json> op_check(Driver& driver, const Json& record, std::string_view now) {
  if (driver.pending_commit) return a11y_error(code::not_saved, "The change waits for its sheet's OK: it is not saved.");
  auto shown = parse_outline_line(now);
  if (!shown) return a11y_error(code::bad_request, "now is an outline line.");

  // A change already recorded as committed is matched by role and name and answered with the
  // caller's own line, without replaying. The window is still read first, because a sign-in prompt
  // there means needs_auth.
  if (driver.open_kind != AppKind::None &&
      std::ranges::find(driver.committed_changes, std::pair{shown->role, shown->name}) != driver.committed_changes.end()) {
    auto window = driver.backend->read_window(driver.open_kind);
    if (!window && window.error().code == code::needs_auth) return std::unexpected(window.error());
    if (window && window_shows_auth_prompt(*window)) return std::unexpected(needs_auth_error());
    return Json{{"ok", true}, {"now", std::string(now)}, {"undo", record}};
  }

  auto replayed = replay_change(driver, record);
  if (!replayed) return std::unexpected(replayed.error());
  std::optional<std::string> line;
  if (driver.last_outline) {
    if (auto found = find_outline_line(driver.last_outline->text, shown->role, shown->name)) {
      // The line's text is copied out here because pressing Cancel below may replace the outline.
      if (auto entry = outline_ref_entry(found->ref, *driver.last_outline)) line = entry->line;
    }
  }
  // A setting absent from the page may sit inside a menu, so the record's menu steps are tried
  // before giving up.
  if (!line) {
    if (auto menu = menu_steps(record); menu && !menu->empty()) {
      auto through = read_through_menus(driver, replayed->target.kind, *menu, shown->role, shown->name);
      if (!through) return std::unexpected(through.error());
      line = *through;
    }
  }
  // A record with "commit" belongs to a sheet, which is closed with Cancel. If the setting was
  // found at once, the sheet had been open all along, so its change was not saved; otherwise the
  // reading taken before Cancel stands.
  if (record_optional_text(record, "commit") && driver.last_outline) {
    if (auto cancel = find_cancel_button(driver.last_outline->text)) {
      auto pressed = op_act(driver, cancel->ref, "invoke", std::nullopt, true);
      if (!pressed) return std::unexpected(pressed.error());
      if (replayed->found_at_once) {
        return a11y_error(code::not_saved,
                          "The change's sheet was still open: its OK never went through, nothing was saved.");
      }
    }
  }
  // Tested after the Cancel step, so a sheet is closed even when the setting was not found in it.
  if (!line) return a11y_error(code::not_found, "That setting is not on its page any more.");
  return Json{{"ok", true}, {"now", *line}, {"undo", record}};
}

}  // namespace tinkerly::a11y
