/*
 * Polls the backend for a window, turns it into outline text and keeps the outcome in the driver.
 * Both ops go through read_target_window, which handles credential prompts and redaction and waits
 * for the outline to stop changing; open_and_read adds opening the target and the page rules. The
 * target, last outline and snapshot are stored only after a read has passed those rules, and
 * op_read refuses to run until a target is stored.
 */
#include "a11y/driver/read_open.hpp"

#include "a11y/driver/classify.hpp"
#include "a11y/driver/page_rules.hpp"
#include "a11y/driver/protocol.hpp"
#include "a11y/outline/outline_text.hpp"
#include "a11y/outline/redact.hpp"

namespace tinkerly::a11y {
namespace {

// The test is on the enum's numeric values, so inserting or reordering AppKind enumerators changes
// which windows get redacted.
bool hides_private_content(AppKind kind) {
  auto k = static_cast<std::uint8_t>(kind);
  return k >= 4 && k <= 8;
}

}  // namespace

// Returns once two successful reads in a row render the same text: outlines A, B, B return on the
// third read. With a wait of 0 the deadline has already passed, so the first successful read is
// returned unsettled.
Result<WindowRead> read_target_window(Driver& driver, AppKind kind, std::chrono::milliseconds wait) {
  const auto deadline = driver.clock->now() + wait;
  std::optional<std::string> previous;
  for (;;) {
    auto window = driver.backend->read_window(kind);
    if (!window) {
      // Only a missing window is worth waiting for; another error, or the deadline, ends the loop.
      if (window.error().code != code::no_window || driver.clock->now() >= deadline) {
        return std::unexpected(window.error());
      }
    } else {
      if (window_shows_auth_prompt(*window)) return std::unexpected(needs_auth_error());
      WindowRead read;
      std::vector<std::string> private_names = driver.user_names;
      if (hides_private_content(kind)) {
        // Copied before the move below, because the redacted tree no longer tells which fields
        // really are password fields.
        read.unredacted = *window;
        bool after_personal_label = false;
        read.window = hide_private_elements(std::move(*window), private_names, after_personal_label);
      } else {
        read.window = std::move(*window);
      }
      if (kind == AppKind::App) {
        // The title is blanked on a copy, so the outline is rendered without it while read.window
        // keeps it.
        Element untitled = read.window;
        untitled.name.clear();
        read.outline = render_outline(untitled, driver.refs, READ_LIMITS, private_names);
      } else {
        read.outline = render_outline(read.window, driver.refs, READ_LIMITS, private_names);
      }
      if (!hides_private_content(kind)) read.unredacted = read.window;
      if ((previous && *previous == read.outline.text) || driver.clock->now() >= deadline) return read;
      previous = read.outline.text;
    }
    if (driver.took_control->load()) return std::unexpected(user_took_control_error());
    driver.clock->sleep_for(driver.settle_wait);
  }
}

Result<WindowRead> open_and_read(Driver& driver, const Target& target, const Json& path) {
  if (is_browser(target.kind)) {
    auto shown = read_target_window(driver, target.kind, std::chrono::milliseconds(0));
    // A browser already on an allowed page is not opened again; a failed peek falls through to
    // opening.
    if (shown && !check_page_allowed(target, shown->window)) {
      driver.path.clear();
      if (path.is_array()) driver.path.assign(path.begin(), path.end());
      return shown;
    }
  }
  if (auto opened = driver.backend->open_target(target); !opened) return std::unexpected(opened.error());
  driver.path.clear();
  driver.pending_commit.reset();
  const auto deadline = driver.clock->now() + driver.window_wait;
  for (;;) {
    auto read = read_target_window(driver, target.kind, driver.window_wait);
    if (!read) return read;
    auto refusal = check_page_allowed(target, read->window);
    if (!refusal) return read;
    // Only off_site is retried, as the browser may still be on its way to the page.
    if (refusal->code != code::off_site || driver.clock->now() >= deadline) return std::unexpected(*refusal);
    driver.clock->sleep_for(driver.settle_wait);
  }
}

Result<Json> op_open(Driver& driver, std::string_view app, const std::optional<std::string>& page, const Json& path) {
  auto target = classify_target(driver.os_name, app, page);
  if (!target) return std::unexpected(A11yError{code::not_allowed, target.error()});
  auto read = open_and_read(driver, *target, path);
  if (!read) return std::unexpected(read.error());
  driver.open_kind = target->kind;
  driver.open_target = *target;
  // The reply takes its text before the outline is moved into the driver.
  Json reply = {{"ok", true}, {"app", std::string(app_key(target->kind))}, {"outline", read->outline.text}};
  driver.last_outline = std::move(read->outline);
  driver.snapshot = std::move(read->window);
  return reply;
}

Result<Json> op_read(Driver& driver, bool full) {
  if (driver.open_kind == AppKind::None) return std::unexpected(A11yError{code::not_open, "Open an app first (op open)."});
  auto read = read_target_window(driver, driver.open_kind, driver.read_wait);
  if (!read) return std::unexpected(read.error());
  if (auto refusal = check_page_allowed(driver.open_target, read->window)) return std::unexpected(*refusal);
  // The changes must be worked out before last_outline is replaced below.
  std::string outline = full || !driver.last_outline ? read->outline.text
                                                     : outline_changes(driver.last_outline->text, read->outline.text);
  driver.last_outline = std::move(read->outline);
  driver.snapshot = std::move(read->window);
  return Json{{"ok", true}, {"outline", std::move(outline)}};
}

}  // namespace tinkerly::a11y
