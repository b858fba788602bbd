/*
 * Brings the driver back to the place a change record names, then presses through the recorded
 * path if the element is not in view yet. reopen gets an allowed window by focusing the recorded
 * one or opening the target. replay_change stores that window in the driver before walking,
 * because the steps are looked up in last_outline and pressed through op_act on the same driver.
 */
#include "a11y/driver/replay.hpp"

#include "a11y/driver/act.hpp"
#include "a11y/driver/change_record.hpp"
#include "a11y/driver/classify.hpp"
#include "a11y/driver/lookups.hpp"
#include "a11y/driver/menus.hpp"
#include "a11y/driver/page_rules.hpp"
#include "a11y/driver/read_open.hpp"

namespace tinkerly::a11y {
namespace {

Result<WindowRead> reopen(Driver& driver, const Target& target, const Json& record) {
  if (is_browser(target.kind)) return open_and_read(driver, target, Json(nullptr));
  std::chrono::milliseconds wait = driver.window_wait;
  if (auto window = record_optional_text(record, "window")) {
    if (auto focused = driver.backend->focus_window(*window); !focused) {
      if (focused.error().code == code::no_window) return std::unexpected(window_gone_error(target));
      return std::unexpected(focused.error());
    }
    // The focused window already exists, so it is read once without waiting. The zero also marks
    // this case below, where a missing window means it was closed in the meantime.
    wait = std::chrono::milliseconds(0);
  } else if (auto opened = driver.backend->open_target(target); !opened) {
    return std::unexpected(opened.error());
  }
  auto read = read_target_window(driver, target.kind, wait);
  if (!read) {
    if (wait.count() == 0 && read.error().code == code::no_window) return std::unexpected(window_gone_error(target));
    return read;
  }
  if (auto refusal = check_page_allowed(target, read->window)) return std::unexpected(*refusal);
  return read;
}

}  // namespace

Result<Replayed> replay_change(Driver& driver, const Json& record) {
  auto target = classify_target(driver.os_name, record_text(record, "app"), record_optional_text(record, "page"));
  if (!target) return std::unexpected(A11yError{code::not_allowed, target.error()});
  auto read = reopen(driver, *target, record);
  if (!read) return std::unexpected(read.error());

  driver.open_kind = target->kind;
  driver.open_target = *target;
  driver.last_outline = std::move(read->outline);
  driver.snapshot = std::move(read->window);
  driver.path.clear();
  driver.pending_commit.reset();
  driver.pending_commit_change.reset();

  const auto steps = record_array(record, "path").value_or(std::vector<Json>{});
  // Without steps the result is false even when the element is in view, since there was no path to
  // skip.
  if (find_outline_line(driver.last_outline->text, record_text(record, "word"), record_text(record, "label")) &&
      !steps.empty()) {
    return Replayed{*target, true};
  }
  // Walking is best effort: a step whose line is not found, or whose press fails, is passed over,
  // and only needs_auth ends the replay. A false result therefore does not promise that the
  // element is shown, and the caller has to look it up.
  for (const auto& step : steps) {
    if (!driver.last_outline) continue;
    auto line = find_outline_line(driver.last_outline->text, record_text(step, "word"), record_text(step, "label"));
    if (!line) continue;
    auto pressed = op_act(driver, line->ref, record_text(step, "action"), std::nullopt, true);
    if (!pressed && pressed.error().code == code::needs_auth) return std::unexpected(pressed.error());
  }
  return Replayed{*target, false};
}

}  // namespace tinkerly::a11y
