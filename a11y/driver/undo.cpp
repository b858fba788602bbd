/*
 * Puts a recorded change back in four steps: replay to the place, find the element by role word
 * and label, press it unless it already shows the recorded state, then read again and compare.
 * Records of kind "choose" branch off to open the list box, press a choice and poll for the value.
 * The steps share driver.last_outline, which later reads replace, so a search sees the screen as
 * last read. Apply and commit buttons are pressed only after the restored state was seen.
 */
#include "a11y/driver/undo.hpp"

#include <algorithm>

#include "a11y/driver/act.hpp"
#include "a11y/driver/change_record.hpp"
#include "a11y/driver/choose.hpp"
#include "a11y/driver/menus.hpp"
#include "a11y/driver/page_rules.hpp"
#include "a11y/driver/read_open.hpp"
#include "a11y/driver/replay.hpp"
#include "a11y/outline/outline_text.hpp"

namespace tinkerly::a11y {
namespace {

constexpr std::string_view gone_message = "That setting is not on its page any more: it has to be changed back by hand.";
A11yError gone() { return {code::not_found, std::string(gone_message)}; }
A11yError not_back() { return {code::failed, "The setting did not go back."}; }

// Answers from the refs of the last outline. Without an outline, or for a ref that is not in it,
// the answer is false and the callers use "invoke" instead.
bool supports(const Driver& driver, std::string_view ref, Action action) {
  if (!driver.last_outline) return false;
  auto entry = ref_entry(driver.last_outline->refs, ref);
  return entry && std::ranges::find(entry->element_actions, action) != entry->element_actions.end();
}

// The outline text is searched only to get the ref; the line returned is the one kept in the ref
// entry, which carries no indentation.
std::optional<std::string> line_for(const Driver& driver, std::string_view role, std::string_view name) {
  if (!driver.last_outline) return std::nullopt;
  auto line = find_outline_line(driver.last_outline->text, role, name);
  if (!line) return std::nullopt;
  auto entry = ref_entry(driver.last_outline->refs, line->ref);
  return entry ? std::optional<std::string>(entry->line) : std::nullopt;
}

std::string quoted_now(const OutlineLine& line) { return line.role + " \"" + line.name + "\""; }

Result<Json> undo_choice(Driver& driver, const Json& record, AppKind kind) {
  const std::string label = record_text(record, "label");
  const std::string value = record_text(record, "value");
  const Json success{{"ok", true}, {"now", "list box \"" + label + "\" = \"" + value + "\""}};
  auto box = driver.last_outline ? find_list_box_line(driver.last_outline->text, label) : std::nullopt;
  if (!box) return std::unexpected(gone());
  // A box that already shows the value is not opened at all.
  if (box->value && *box->value == value) return success;
  const std::string box_ref = box->ref;
  auto opened = op_act(driver, box_ref, supports(driver, box_ref, Action::Expand) ? "expand" : "invoke", std::nullopt, true);
  if (!opened) return std::unexpected(opened.error());
  const auto box_id = driver.last_outline ? driver.refs.lookup_ref(box_ref) : std::nullopt;
  // The choices are searched for after the box was opened, in the outline as it stands then.
  auto candidates = driver.last_outline ? find_choice_lines(driver.last_outline->text, value) : std::vector<OutlineLine>{};
  auto picked = pick_choice(driver, candidates, box_id);
  if (!picked) return std::unexpected(gone());
  auto pressed = op_act(driver, picked->ref, supports(driver, picked->ref, Action::Select) ? "select" : "invoke",
                        std::nullopt, true);
  if (!pressed) return std::unexpected(pressed.error());
  if (driver.open_kind == AppKind::None) return std::unexpected(gone());
  // The new value may take a moment to show, so the window is read again until it does or
  // window_wait runs out. The deadline is tested after a read, so even a zero wait gets one look.
  // A failed read ends the loop at once.
  const auto deadline = driver.clock->now() + driver.window_wait;
  for (;;) {
    auto read = read_target_window(driver, kind, driver.read_wait);
    if (!read) return std::unexpected(read.error());
    driver.last_outline = std::move(read->outline);
    auto now = find_list_box_line(driver.last_outline->text, label);
    if (now && now->value == value) return success;
    if (driver.clock->now() >= deadline) return std::unexpected(not_back());
    driver.clock->sleep_for(driver.settle_wait);
  }
}

}  // namespace

bool restore_state_shown(const Json& record, std::string_view text) {
  auto line = parse_outline_line(text);
  if (!line) return false;
  const std::string kind = record_text(record, "kind");
  if (kind == "toggle") {
    // A toggle record without "on" asks for state 2, neither on nor off; "on": false asks for 0.
    // In the same way a value record without "value" is met only by a line that has no value.
    auto on = record_flag(record, "on");
    return on ? line->toggle == (*on ? 1 : 0) : line->toggle == 2;
  }
  if (kind == "value") {
    auto value = record_optional_text(record, "value");
    return value ? line->value == value : !line->value;
  }
  if (kind == "select") return line->selected;
  return false;
}

// Writes the wanted state in the outline's own line form, for example [c0] toggle "Wi-Fi" on.
// Rendered refs count from 1, so a ref ending in 0 here matches no element on screen.
std::string expected_line(const Json& record) {
  const std::string kind = record_text(record, "kind");
  const std::string word = record_text(record, "word");
  const std::string label = record_text(record, "label");
  if (kind == "toggle") {
    return "[c0] " + word + " \"" + label + "\" " + (record_flag(record, "on").value_or(false) ? "on" : "off");
  }
  if (kind == "choose" || kind == "value") {
    return "[x0] " + word + " \"" + label + "\" = \"" + record_text(record, "value") + "\"";
  }
  return "[i0] " + word + " \"" + label + "\" selected";
}

std::variant<Json, A11yError> undo_reply(const Json& record, A11yError error) {
  if (error.code != code::needs_auth) return error;
  return Json{{"ok", false},
              {"error", "needs_auth"},
              {"message", std::move(error.message)},
              {"check", {{"restore", record}, {"now", expected_line(record)}}}};
}

Result<Json> op_undo(Driver& driver, const Json& record) {
  auto replayed = replay_change(driver, record);
  if (!replayed) return std::unexpected(replayed.error());
  const AppKind kind = replayed->target.kind;
  const std::string record_kind = record_text(record, "kind");
  if (record_kind == "choose") return undo_choice(driver, record, kind);

  const std::string word = record_text(record, "word");
  const std::string label = record_text(record, "label");
  // The pair is dropped before the element is looked for, so it stays dropped even when a later
  // step fails.
  std::erase(driver.committed_changes, std::pair{word, label});
  const std::vector<std::string> menu = menu_steps(record).value_or(std::vector<std::string>{});

  auto line = driver.last_outline ? find_outline_line(driver.last_outline->text, word, label) : std::nullopt;
  // An element inside a menu may be absent until the menu is open, so the recorded path is opened
  // only when the first search finds nothing.
  if (!line && !menu.empty()) {
    if (auto opened = open_menu_path(driver, kind, menu); !opened) return std::unexpected(opened.error());
    line = find_outline_line(driver.last_outline->text, word, label);
  }
  if (!line) return std::unexpected(gone());
  const std::string entry_line = line_for(driver, word, label).value_or("");
  // Pressing a toggle that already shows the recorded state would flip it away from that state,
  // hence the test before the press.
  if (!restore_state_shown(record, entry_line)) {
    Result<Json> pressed;
    if (record_kind == "value") {
      pressed = op_act(driver, line->ref, "set_value", record_optional_text(record, "value"), true);
    } else if (record_kind == "toggle") {
      pressed = op_act(driver, line->ref, "toggle", std::nullopt, true);
    } else if (record_kind == "select") {
      pressed = op_act(driver, line->ref, "select", std::nullopt, true);
      // When select fails, invoke is tried on the same ref, and its error is the one reported.
      if (!pressed) pressed = op_act(driver, line->ref, "invoke", std::nullopt, true);
    } else {
      return std::unexpected(A11yError{code::bad_request, "Unknown undo."});
    }
    if (!pressed) return std::unexpected(pressed.error());
  }

  std::optional<std::string> now;
  // The check must not use the outline from before the press. With a menu path the line is read
  // back through the same menus; without one a new window read replaces last_outline first.
  if (!menu.empty()) {
    auto through = read_through_menus(driver, kind, menu, word, label);
    if (!through) return std::unexpected(through.error());
    now = *through;
  } else {
    auto read = read_target_window(driver, kind, driver.read_wait);
    if (!read) return std::unexpected(read.error());
    driver.last_outline = std::move(read->outline);
    now = line_for(driver, word, label);
  }
  // A missing line means the element has gone, while a line in the wrong state means the press did
  // not take; each gets its own error.
  auto parsed = now ? parse_outline_line(*now) : std::nullopt;
  if (!parsed) return std::unexpected(gone());
  if (!restore_state_shown(record, *now)) return std::unexpected(not_back());

  // Apply is pressed by element id straight on the backend, and pending_sheet_kind is set only if
  // that press worked. The commit button goes through op_act. A recorded button that is not found
  // is passed over, and the undo still reports ok.
  if (auto apply = record_optional_text(record, "apply"); apply && driver.last_outline) {
    if (auto button = keep_if_named(find_apply_button(driver.last_outline->text), *apply)) {
      if (auto id = driver.refs.lookup_ref(button->ref)) {
        if (auto pressed = driver.backend->act_on_element(*id, Action::Invoke, std::nullopt); !pressed) {
          return std::unexpected(pressed.error());
        }
        driver.pending_sheet_kind = kind;
      }
    }
  }
  if (auto commit = record_optional_text(record, "commit"); commit && driver.last_outline) {
    if (auto button = find_button_line(driver.last_outline->text, *commit)) {
      if (auto pressed = op_act(driver, button->ref, "invoke", std::nullopt, true); !pressed) {
        return std::unexpected(pressed.error());
      }
    }
  }
  return Json{{"ok", true}, {"now", quoted_now(*parsed)}};
}

}  // namespace tinkerly::a11y
