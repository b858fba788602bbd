/*
 * Carries out one action on an element of the last outline and reports what it changed. op_act
 * applies the refusal rules, asks for confirmation where a press is risky, classifies the change,
 * makes the press and reads the window again. It compares the old and new outlines to build the
 * reply and, for a reversible change, a record for undoing it. Driver carries the state from call
 * to call: the last outline, the path of navigating presses, the open list box and menus, and a
 * change that waits for its sheet to be saved.
 */
#include "a11y/driver/act.hpp"

#include <algorithm>

#include "a11y/driver/change.hpp"
#include "a11y/driver/change_record.hpp"
#include "a11y/driver/choose.hpp"
#include "a11y/driver/finish_popups.hpp"
#include "a11y/driver/lookups.hpp"
#include "a11y/driver/menus.hpp"
#include "a11y/driver/page_rules.hpp"
#include "a11y/driver/protocol.hpp"
#include "a11y/driver/read_open.hpp"
#include "a11y/rules/fold.hpp"
#include "a11y/rules/patterns.hpp"

namespace tinkerly::a11y {
namespace {

bool supports(const std::vector<Action>& actions, Action action) {
  return std::ranges::find(actions, action) != actions.end();
}

bool is_press(Action a) { return a == Action::Invoke || a == Action::Toggle || a == Action::Select; }
// These two only bring an element into view or focus, so they leave the remembered list box and
// menu path alone.
bool is_look(Action a) { return a == Action::Focus || a == Action::Scroll; }

// Used only when no action was requested and the element doesn't offer exactly one. An element
// offering just Expand gets Expand; one offering Invoke and Expand gets the choice made here,
// which may still be refused as unsupported.
Action default_action(ElementKind kind) {
  switch (kind) {
    case ElementKind::Toggle: return Action::Toggle;
    case ElementKind::Radio:
    case ElementKind::Item:
    case ElementKind::ListBox:
    case ElementKind::Tab:
    case ElementKind::TreeItem: return Action::Select;
    default: return Action::Invoke;
  }
}

// Counts code points and not bytes: "é" as one code point takes two bytes in UTF-8 but counts
// once.
std::size_t code_points(std::string_view text) {
  std::size_t count = 0, pos = 0;
  while (pos < text.size()) {
    next_code_point(text, pos);
    ++count;
  }
  return count;
}

// Step 5: on a read-only router page only navigation and refreshing are pressed.
bool read_only_press_allowed(Action a, ElementKind kind, const std::string& name) {
  // Every other action, Focus and Scroll included, is refused whatever the element is.
  if (a != Action::Invoke && a != Action::Select) return false;
  const bool refresh = is_refresh_button_text(name);
  const bool navigation = kind == ElementKind::Link || kind == ElementKind::Tab || kind == ElementKind::TreeItem ||
                          kind == ElementKind::MenuItem || (kind == ElementKind::Button && refresh);
  if (!navigation) return false;
  // A refresh wins over the forbidden words. Other navigation is refused when its name speaks of a
  // restart or matches those words, even if it is only a link.
  return !(is_restart_text(name) || COMMIT_WORDS().deny_matches(name)) || refresh;
}

std::optional<std::string> line_of(const Outline& outline, std::string_view ref) {
  auto entry = ref_entry(outline.refs, ref);
  if (!entry) return std::nullopt;
  return entry->line;
}

// Moves out of read, so nothing may use its outline or window afterwards. Both are replaced
// together because refs and page checks have to describe the same window.
void store(Driver& driver, WindowRead&& read) {
  driver.last_outline = std::move(read.outline);
  driver.snapshot = std::move(read.window);
}

// Goes out before anything is pressed. The record says what the user is asked to approve; the same
// call passes the gate when it comes with confirmed set.
Json needs_confirm_reply(std::string message, Json record, std::string app, const Driver& driver) {
  return Json{{"ok", false},
              {"error", "needs_confirm"},
              {"message", std::move(message)},
              {"confirm", std::move(record)},
              {"app", std::move(app)},
              {"path", driver.path}};
}

}  // namespace

std::optional<Action> parse_action(std::string_view word) { return action_from_word(word); }

std::string target_display_name(const std::optional<Target>& target) {
  if (!target) return "the app";
  if (target->kind == AppKind::App) return target->text;
  return std::string(app_display_name(target->kind));
}

// Leaves out the steps a replay should not press: a line named "[account]", and the buttons that
// leave a sheet or answer it with OK.
std::optional<OutlineLine> path_step_of(const OutlineLine& line) {
  if (line.name == "[account]") return std::nullopt;
  if (line.role == "button" && (SHEET_EXIT_BUTTON().matches(line.name) || OK_BUTTON().matches(line.name))) {
    return std::nullopt;
  }
  return line;
}

std::optional<A11yError> acting_refusal(const Driver& driver) {
  if (!driver.open_target) return std::nullopt;
  const Pattern& page = PRIVACY_SECURITY_PAGE();
  // The text of the open target is tested even without a snapshot. A snapshot can only add a
  // refusal, never lift one: by its link in a browser, by the window's name in Windows' own tools.
  // For an app the target's text alone decides.
  bool refused = page.deny_matches(driver.open_target->text);
  if (driver.snapshot) {
    if (is_browser(driver.open_target->kind)) {
      refused = refused || (driver.snapshot->link && page.deny_matches(trim_white(*driver.snapshot->link)));
    } else if (driver.open_target->kind != AppKind::App) {
      refused = refused || page.deny_matches(driver.snapshot->name);
    }
  }
  if (!refused) return std::nullopt;
  return A11yError{code::not_allowed,
                   "This page is about privacy or security: Tinkerly reads it but changes nothing on it. Give the user "
                   "steps if it is needed."};
}

// The numbered steps depend on their order. The rule checks come before the gate, so the user
// isn't asked about a press those rules forbid, and whatever describes the state before the press
// is gathered before step 18.
Result<Json> op_act(Driver& driver, std::string_view ref, std::string_view action_text,
                    const std::optional<std::string>& value, bool confirmed) {
  // 1-3: something open, a known action word, a ref of the last outline.
  if (driver.open_kind == AppKind::None) return a11y_error(code::not_open, "Open an app first (op open).");
  std::optional<Action> requested;
  if (!action_text.empty()) {
    requested = parse_action(action_text);
    if (!requested) return a11y_error(code::bad_request, "Unknown action \"" + cut_input(action_text) + "\".");
  }
  if (!driver.last_outline || driver.last_outline->refs.empty() ||
      !driver.last_outline->refs.contains(std::string(ref))) {
    return a11y_error(code::stale_ref, cut_input(ref) + " is not in the last outline: read again.");
  }
  // This is a copy because last_outline is reset or replaced further down while entry is still in
  // use.
  const RefEntry entry = driver.last_outline->refs.at(std::string(ref));
  if (auto refusal = acting_refusal(driver)) return std::unexpected(*refusal);

  // 4: the action.
  const Action a = requested ? *requested
                             : entry.element_actions.size() == 1 ? entry.element_actions.front()
                                                                 : default_action(entry.kind);
  const std::string word(action_word(a));
  const auto line = parse_outline_line(entry.line);
  // A line that can't be parsed leaves name empty; checks that depend on a role or label test line
  // itself.
  const std::string name = line ? line->name : std::string();
  const std::optional<Target>& target = driver.open_target;
  const bool browser = target && is_browser(target->kind);
  const bool app = target && target->kind == AppKind::App;

  // 5-8: the page and typing rules that need no element.
  if (driver.read_only && !read_only_press_allowed(a, entry.kind, name)) {
    return a11y_error(code::read_only, "Tinkerly only reads the router's pages here: it never presses \"" + name + "\".");
  }
  // A text field whose line can't be parsed counts as no search box and is refused too.
  if (!(entry.kind == ElementKind::Button && a == Action::Invoke) && app && entry.kind == ElementKind::TextField &&
      a == Action::SetValue && (!line || !SEARCH_WORDS().matches(line->name))) {
    return a11y_error(code::no_typing,
                      "Tinkerly types only into an app's search box: messages, documents, names and passwords are "
                      "the user's.");
  }
  // Recognises the button that opened the current sheet: it matches the last path step by role and
  // label, and the outline shows a Done button. The answer comes from the last outline, without a
  // press or a new read, and counts as a success.
  if (entry.kind == ElementKind::Button && a == Action::Invoke && line && !driver.path.empty()) {
    const Json& last = driver.path.back();
    if (last.is_object() && record_optional_text(last, "word") == line->role &&
        record_optional_text(last, "label") == line->name && find_done_button(driver.last_outline->text)) {
      return Json{{"ok", true},
                  {"change", "none"},
                  {"changes", "no change"},
                  {"now", entry.line},
                  {"message", std::string(ref) +
                                  " opened the sheet that is open now: its settings are in this outline already. Don't "
                                  "press it again; read (op read) if needed."}};
    }
  }
  // Only Focus and set_value stop here. The code tells two cases apart: router_password when the
  // open target is a router's address, secret_field otherwise.
  if (entry.password && (a == Action::Focus || a == Action::SetValue)) {
    if (target && router_address(target->text)) {
      return a11y_error(code::router_password,
                        "The user types this password in the router page: Tinkerly asks them to and waits for their "
                        "Continue.");
    }
    return a11y_error(code::secret_field,
                      "That is a password field: Tinkerly never types or reads passwords. The user does it.");
  }

  // 9: choices of a list box go through the chooser.
  if ((entry.kind == ElementKind::ListBox && a == Action::Select) ||
      (a == Action::SetValue && !supports(entry.element_actions, Action::SetValue))) {
    return choose_in_list_box(driver, ref, value, confirmed);
  }

  // 10-13: what the element can do, the value, its id, the user's take-back.
  if (!supports(entry.element_actions, a)) {
    std::string can;
    for (Action s : entry.element_actions) {
      if (!can.empty()) can += ", ";
      can += action_word(s);
    }
    return a11y_error(code::unsupported_action,
                      std::string(ref) + " can't " + word + "; it can: " + (can.empty() ? "nothing" : can) + ".");
  }
  std::optional<std::string> typed;
  if (a == Action::SetValue) {
    // The limit is counted in code points. A missing value is refused, but an empty string passes.
    if (!value || code_points(*value) > SET_VALUE_LIMIT) {
      return a11y_error(code::bad_request, "set_value needs a value of at most 200 characters.");
    }
    typed = value;
  }
  // A ref can be in the last outline while the ref table no longer knows it. From here on the
  // backend is addressed by id.
  const auto id = driver.refs.lookup_ref(ref);
  if (!id) return a11y_error(code::stale_ref, std::string(ref) + " is gone: read again.");
  if (driver.took_control->load()) return std::unexpected(user_took_control_error());

  // 14-15: the confirmation gate.
  std::optional<Json> gate_record;
  if (app) {
    // There are three outcomes: an error refuses outright, a record asks the user unless confirmed
    // is set, and an empty result lets the press through.
    auto check = check_app_press(a, entry);
    if (!check) return std::unexpected(check.error());
    if (*check && !confirmed) {
      return needs_confirm_reply("This can't be taken back or reaches others: Tinkerly asks the user first.",
                                 std::move(**check), target_display_name(target), driver);
    }
  } else if (browser) {
    auto gate = act_gate(driver, *id, a, typed, entry);
    if (!gate) return std::unexpected(gate.error());
    if (*gate) {
      // Tested before confirmed, so the user isn't asked to approve a value that is already set. A
      // record with a combo is shown as the combo's name and the chosen label, any other by its
      // outline line.
      if (change_in_place(**gate, entry.line)) {
        const Json& record = **gate;
        std::string shown = record_optional_text(record, "combo")
                                ? "\"" + record_text(record, "combo") + "\" = \"" + record_text(record, "label") + "\""
                                : entry.line;
        return Json{{"ok", true},
                    {"change", "none"},
                    {"changed", false},
                    {"now", shown},
                    {"message", "Already set: " + shown +
                                    ". Nothing to change and nothing to ask; if the problem is still there, this is "
                                    "not the setting: look elsewhere or finish."}};
      }
      if (!confirmed) {
        return needs_confirm_reply("This is a change: Tinkerly asks the user first.", std::move(**gate),
                                   std::string(app_display_name(driver.open_kind)), driver);
      }
      // Kept after the confirmation because steps 16, 24 and 28 need it: to describe a combo
      // choice, to find the combo's line, and to keep the press out of the path.
      gate_record = std::move(*gate);
    }
  } else if (target && is_press(a) && is_irreversible_text(name)) {
    // Settings, Control Panel and Device Manager: a press that can't be taken back ("Reset this PC",
    // "Uninstall device") waits for the user as it does in apps.
    if (!confirmed) {
      return needs_confirm_reply("This can't be taken back or reaches others: Tinkerly asks the user first.",
                                 press_confirm_record(a, entry.kind, line), target_display_name(target), driver);
    }
  }

  // 16: what kind of change this is, before the press.
  const bool gate_choice = gate_record && record_text(*gate_record, "kind") == "choose" &&
                           record_optional_text(*gate_record, "combo_ref");
  Classification change;
  if (gate_choice) {
    // Undoing a combo choice means choosing the old entry again: if "Channel" showed "6" before,
    // the record says to choose "6" in "Channel". Without a known old entry there is nothing to
    // return to, so the change counts as irreversible.
    if (auto before = record_optional_text(*gate_record, "before")) {
      change = {change_reversible, choose_record(record_value(*gate_record, "combo"), *before)};
    } else {
      change = {change_irreversible, nullptr};
    }
  } else {
    change = classify_change(driver, ref, a, entry);
    // In a browser the gate decides: a press it let through without a record counts as no change.
    if (browser && !gate_record) change = {};
  }
  bool commit_press = false;
  if (entry.kind == ElementKind::Button && !browser) {
    // Taken out by any button press outside a browser, so it is good for one button only. With
    // "Done" pending, pressing "Done" is the commit, while pressing "Cancel" drops the
    // expectation.
    auto pending = std::exchange(driver.pending_commit, std::nullopt);
    commit_press = pending && line && *pending == line->name;
  }
  auto pending_change = std::exchange(driver.pending_commit_change, std::nullopt);
  if (!commit_press) pending_change.reset();
  // The change was already reported when it was made inside the sheet, so saving it isn't counted
  // a second time.
  if (commit_press) change = {};
  // Has to be read before the press, which can change the value; step 22 compares the new value
  // with this one.
  std::optional<ListBoxContext> list_box;
  if ((a == Action::Invoke || a == Action::Select) &&
      (entry.kind == ElementKind::Radio || entry.kind == ElementKind::Item || entry.kind == ElementKind::MenuItem) &&
      !gate_choice && !browser) {
    list_box = list_box_context(driver, *id);
  }
  // The menus and the path are noted as they stand before the press, because the undo record has
  // to lead back to this place.
  const std::vector<std::string> menu = menu_path_of(driver, *id, entry.kind);
  const std::vector<Json> path_before = driver.path;

  // 17-18: no credential prompt in the way, then the one press.
  if (auto probe = driver.backend->read_window(driver.open_kind); !probe) {
    // A prompt stops the press whether the read reports it as an error or returns a window that
    // shows it. A read that fails for another reason doesn't stop it.
    if (probe.error().code == code::needs_auth) return std::unexpected(probe.error());
  } else if (window_shows_auth_prompt(*probe)) {
    return std::unexpected(needs_auth_error());
  }
  if (auto pressed = driver.backend->act_on_element(*id, a, typed); !pressed) return std::unexpected(pressed.error());

  // 19: the window again.
  auto read = read_target_window(driver, driver.open_kind, driver.read_wait);
  if (!read) {
    // Losing the window is what a button that closes a sheet is expected to do, so this is a
    // success. The state tied to that window goes with it, including the note that its OK is still
    // to be pressed. Other failed reads are returned as errors.
    if (read.error().code == code::no_window && entry.kind == ElementKind::Button && line &&
        (SHEET_EXIT_BUTTON().matches(line->name) || OK_BUTTON().matches(line->name))) {
      driver.last_outline.reset();
      driver.snapshot.reset();
      driver.pending_sheet_kind = AppKind::None;
      driver.open_list_box.reset();
      driver.menu_path.clear();
      return Json{{"ok", true},
                  {"change", std::string(change.word)},
                  {"changes", "the window closed"},
                  {"now", entry.line},
                  {"undo", nullptr},
                  {"message", "The window closed."}};
    }
    return std::unexpected(read.error());
  }

  // 20: a switch must show its new state.
  if (a == Action::Toggle && line && line->toggle != 2) {
    // An element that has left the outline, or whose line can't be parsed, doesn't count as
    // unchanged, so the waiting ends.
    auto same_state = [&](const WindowRead& r) {
      auto now = line_of(r.outline, ref);
      auto parsed = now ? parse_outline_line(*now) : std::nullopt;
      return parsed && parsed->toggle == line->toggle;
    };
    // A window may show its new state late, so the read is repeated after each settle_wait until
    // the state differs or window_wait has passed. The press itself is not repeated.
    const auto deadline = driver.clock->now() + driver.window_wait;
    while (same_state(*read) && driver.clock->now() < deadline) {
      driver.clock->sleep_for(driver.settle_wait);
      read = read_target_window(driver, driver.open_kind, driver.read_wait);
      if (!read) return std::unexpected(read.error());
    }
    if (same_state(*read)) {
      // The page check comes before the outline is stored or quoted, here as in step 21, so a page
      // that isn't allowed gets into neither the driver nor the reply.
      if (auto refusal = check_page_allowed(target, read->window)) return std::unexpected(*refusal);
      auto now = line_of(read->outline, ref);
      store(driver, std::move(*read));
      return Json{{"ok", false},
                  {"error", "not_verified"},
                  {"now", now ? Json(*now) : Json(nullptr)},
                  {"message", std::string(ref) +
                                  " still shows its state from before the press: read again (op read) before anything "
                                  "else, and don't press it again in this task."}};
    }
  }

  // 21-22: the page check, then the restore record completed.
  if (auto refusal = check_page_allowed(target, read->window)) return std::unexpected(*refusal);
  if (list_box) {
    if (auto now = line_of(read->outline, list_box->ref)) {
      if (auto parsed = parse_outline_line(*now); parsed && parsed->value) {
        // What the list box shows now overrides the earlier classification. Going from "Balanced"
        // to "Power saver" records "Balanced"; an equal value means no change; an unknown old
        // value can't be restored. If the list box or its value isn't shown now, the earlier
        // classification stands.
        if (!list_box->value) change = {change_irreversible, nullptr};
        else if (*parsed->value != *list_box->value) {
          change = {change_reversible, choose_record(list_box->name, *list_box->value)};
        } else {
          change = {};
        }
      }
    }
  }
  // Adds what a later undo needs to find the place again. An empty path is left out for Windows'
  // own tools, menu is set only for a toggled menu item, and window only for an app whose window
  // id is known.
  if (change.record.is_object() && target) {
    Json& record = change.record;
    record["app"] = std::string(app_key(target->kind));
    record["page"] = target->text;
    if (browser || app || !path_before.empty()) record["path"] = path_before;
    if (record_text(record, "kind") == "toggle" && entry.kind == ElementKind::MenuItem && !menu.empty()) {
      record["menu"] = menu;
    }
    if (app) {
      if (auto window = driver.backend->current_window_id()) record["window"] = *window;
    }
  }
  // pending_change is empty except on a commit press. The list is bounded: once it exceeds the
  // limit, the oldest entry goes.
  if (auto saved = commit_change(pending_change, read->outline.text)) {
    driver.committed_changes.push_back(std::move(*saved));
    if (driver.committed_changes.size() > COMMITTED_CHANGES_LIMIT) {
      driver.committed_changes.erase(driver.committed_changes.begin());
    }
  }

  // 23-24: what changed and the element's line now.
  const std::string changes = outline_changes(driver.last_outline ? driver.last_outline->text : "", read->outline.text);
  // A combo choice is reported by the line of the combo, not by that of the entry that was
  // pressed.
  const std::string now_ref = gate_choice ? record_text(*gate_record, "combo_ref") : std::string(ref);
  std::string now;
  if (auto shown = line_of(read->outline, now_ref)) {
    now = *shown;
  } else if (!gate_choice && (entry.kind == ElementKind::Button || change.word == change_none)) {
    // A button, or a press that changed nothing, is reported by its old line when the new outline
    // no longer has it.
    now = entry.line;
  } else {
    std::optional<std::string> found;
    if (change.record.is_object() && change.record.contains("menu") && line) {
      // The menu walk is given a driver that already holds the new reading. It is copied, not
      // moved, because read is used further down, and changes was computed earlier, while
      // last_outline still held the old text.
      driver.last_outline = read->outline;
      driver.snapshot = read->window;
      auto through = read_through_menus(driver, driver.open_kind, menu, line->role, line->name);
      if (!through) return std::unexpected(through.error());
      found = *through;
    }
    now = found ? *found : line ? line->role + " \"" + line->name + "\" is no longer shown" : "it is no longer shown";
  }

  // 25: a harmless button that showed nothing new changed nothing.
  if (change.word == change_irreversible && entry.kind == ElementKind::Button && !confirmed && changes == "no change" &&
      line && is_harmless_button(*line)) {
    // Has to run before step 28, which looks at the corrected classification. A confirmed press
    // keeps its own even when nothing visible changed.
    change = {};
  }

  // 26: the open list box and the menu path.
  if (entry.kind == ElementKind::ListBox) {
    // Select never gets here for a list box, since step 9 hands it to the chooser. That leaves
    // Invoke and Expand as the actions that open one; any other that isn't a look forgets the open
    // list box.
    if (!is_look(a)) {
      driver.open_list_box.reset();
      if ((a == Action::Invoke || a == Action::Expand) && !browser && line) {
        driver.open_list_box = open_list_box_record(ref, *line, read->window, *id);
      }
    }
  } else if (!is_look(a)) {
    driver.open_list_box.reset();
  }
  if (entry.kind == ElementKind::MenuItem &&
      (a == Action::Expand || (a == Action::Invoke && supports(entry.element_actions, Action::Expand)))) {
    // An opened submenu adds its name to the way, such as "Sort by" after "View". Invoke counts as
    // opening only when the item can also expand; any other press clears the way.
    driver.menu_path = extend_menu_path(menu_path_of(driver, *id, entry.kind),
                                        line ? std::optional<std::string>(line->name) : std::nullopt);
  } else if (!is_look(a)) {
    driver.menu_path.clear();
  }

  // 27: a Control Panel sheet saves its change with Apply; finish presses its OK.
  if (change.word == change_reversible && target && target->kind == AppKind::ControlPanel) {
    // The reply's now and changes keep describing the window before Apply, while the reading taken
    // after it is the one stored. If the Apply press or that reading fails, the call ends with its
    // error.
    if (auto apply = find_apply_button(read->outline.text)) {
      if (auto apply_id = driver.refs.lookup_ref(apply->ref)) {
        if (auto pressed = driver.backend->act_on_element(*apply_id, Action::Invoke, std::nullopt); !pressed) {
          return std::unexpected(pressed.error());
        }
        auto applied = read_target_window(driver, driver.open_kind, driver.read_wait);
        if (!applied) return std::unexpected(applied.error());
        read = std::move(applied);
        change.record["apply"] = apply->name;
      }
    }
    // Either an Apply that was pressed or an OK button in view means the sheet still has to be
    // closed, and this is how finish learns of it.
    if (record_optional_text(change.record, "apply") || find_element_by_pattern(read->outline.text, OK_BUTTON())) {
      driver.pending_sheet_kind = driver.open_kind;
    }
  }

  // 28: a navigating press is remembered, so a later undo can walk the same way. Only presses that changed
  // nothing: a confirmed "Send" or "Delete" must never be pressed again by a replay.
  if (change.word == change_none && !gate_record && !commit_press && (a == Action::Invoke || a == Action::Select) &&
      entry.kind != ElementKind::ListBox && entry.kind != ElementKind::MenuItem &&
      driver.path.size() < PATH_STEP_LIMIT && line) {
    // A commit press also counts as no change, but it is kept out because it saves a sheet and
    // doesn't lead anywhere. A full path takes no more steps.
    if (auto step = path_step_of(*line)) driver.path.push_back(path_step(step->role, step->name, a));
  }

  // 29: a change inside a sheet waits for its Done button.
  if (change.word == change_reversible && !browser && !driver.path.empty() &&
      !(target && target->kind == AppKind::ControlPanel)) {
    // A Done button in the outline is the sign that the change isn't saved yet. Its name goes into
    // the undo record and is what the next button press is compared with; the element's role and
    // name are kept so that press can complete the change.
    if (auto done = find_done_button(read->outline.text)) {
      change.record["commit"] = done->name;
      driver.pending_commit = done->name;
      if (auto shown = parse_outline_line(now)) driver.pending_commit_change = std::pair{shown->role, shown->name};
    }
  }

  // 30-31.
  Json reply{{"ok", true},
             {"changes", changes},
             {"now", now},
             {"change", std::string(change.word)},
             {"undo", change.record.is_object() ? change.record : Json(nullptr)}};
  if (browser || app) {
    // Unlike the path in a confirmation request, this one includes a step that step 28 has just
    // added.
    reply["path"] = driver.path;
    reply["app"] = browser ? std::string(app_display_name(driver.open_kind)) : target->text;
  } else if (target && target->kind == AppKind::ControlPanel) {
    if (auto title = trim_white(read->window.name); !title.empty()) reply["title"] = std::string(title);
  }
  store(driver, std::move(*read));
  return reply;
}

}  // namespace tinkerly::a11y
