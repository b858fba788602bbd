/*
 * Carries out actions on the controls of other programs and switches the target window, as jobs
 * run against the worker's state. An element job looks its id up in the worker's element map,
 * stops while the secure desktop is active, and then asks the live element for the pattern that
 * the action needs. Platform errors go through one mapping into the reply, and a missing pattern
 * is answered as an unsupported action. Ordinary value and focus actions refuse password fields,
 * while the job that enters a secret accepts nothing else. Focusing a window also changes which
 * window the worker has as its target.
 */
#include <algorithm>
#include <charconv>
#include <cmath>

#include "a11y/backend/worker.hpp"
#include "a11y/rules/fold.hpp"

namespace tinkerly::a11y {

namespace {

using Range = plat::Pattern::Range;

// Decimal digits with optional sign, point and exponent, or inf, infinity and nan in any case.
std::optional<double> parse_number(std::string_view text) {
  std::string_view t = trim_white(text);
  // from_chars takes no leading plus, so it is cut off here. A second sign is refused, or "+-5"
  // would be read as -5.
  if (t.starts_with('+')) {
    t.remove_prefix(1);
    if (t.starts_with('-') || t.starts_with('+')) return std::nullopt;
  }
  if (t.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  // The whole text must be one number that fits: "12abc" stops early and "1e999" is out of range,
  // so both give nothing and set_value treats them as plain text.
  if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// The pattern of the live element, or the error to reply.
Result<plat::PatternRef> live_pattern(plat::Os& os, plat::Element& e, plat::Pat pat) {
  auto p = e.current_pattern(pat);
  if (!p) return std::unexpected(com_error_to_a11y_error(os, p.error()));
  // The call can succeed and still bring no pattern. That means the element lacks this ability,
  // which gets a different reply from a failed call.
  if (!*p) return a11y_error(code::unsupported_action, std::string(msg::cannot));
  return *p;
}

Result<void> done(plat::Os& os, const plat::Com<void>& result) {
  if (!result) return std::unexpected(com_error_to_a11y_error(os, result.error()));
  return {};
}

Result<void> check_writable(plat::Os& os, plat::Pattern& p) {
  auto ro = p.current_is_read_only();
  if (!ro) return std::unexpected(com_error_to_a11y_error(os, ro.error()));
  if (*ro) return a11y_error(code::unsupported_action, std::string(msg::read_only));
  return {};
}

// Holds the result within the bounds, where set_value refuses a number outside them. With value
// 9.5, small change 1 and maximum 10, an increment gives 10.5, which is cut to 10.
Result<void> step(plat::Os& os, plat::Element& e, bool up) {
  auto range = live_pattern(os, e, plat::Pat::RangeValue);
  if (!range) return std::unexpected(range.error());
  auto& r = **range;
  if (auto w = check_writable(os, r); !w) return w;
  double values[3];
  const Range which[3] = {Range::Value, Range::Minimum, Range::Maximum};
  for (int i = 0; i < 3; ++i) {
    auto v = r.range(which[i]);
    if (!v) return std::unexpected(com_error_to_a11y_error(os, v.error()));
    values[i] = *v;
  }
  // Step sizes are optional, unlike the three values above: a failed read counts as 0. Small 0 and
  // large 5 give a step of 5; with neither above 0 the step is 1.
  double small = r.range(Range::SmallChange).value_or(0);
  double large = r.range(Range::LargeChange).value_or(0);
  double by = small > 0 ? small : large > 0 ? large : 1;
  double next = values[0] + (up ? by : -by);
  // A bound of NaN sets no limit on its side.
  if (!std::isnan(values[1]) && next < values[1]) next = values[1];
  if (!std::isnan(values[2]) && next > values[2]) next = values[2];
  return done(os, r.set_range_value(next));
}

Result<void> set_value(plat::Os& os, plat::Element& e, const std::optional<std::string>& value) {
  if (!value) return a11y_error(code::bad_request, "set_value needs a value.");
  // Asked for directly and not through live_pattern, because having no range is no error here: the
  // text path below takes over.
  auto range = e.current_pattern(plat::Pat::RangeValue);
  if (!range) return std::unexpected(com_error_to_a11y_error(os, range.error()));
  auto number = parse_number(*value);
  // Needs both a range and a number. " 7 " for a plain edit box goes on to the Value pattern with
  // its blanks intact, and so does "abc" for a slider, which then fails if the slider has no Value
  // pattern.
  if (*range && number) {
    auto& r = **range;
    if (auto w = check_writable(os, r); !w) return w;
    // A slider only ever gets a number it can show: never NaN, an infinity or a value beyond its bounds.
    if (!std::isfinite(*number)) return a11y_error(code::bad_request, "set_value needs a finite number for a slider.");
    auto minimum = r.range(Range::Minimum);
    if (!minimum) return std::unexpected(com_error_to_a11y_error(os, minimum.error()));
    auto maximum = r.range(Range::Maximum);
    if (!maximum) return std::unexpected(com_error_to_a11y_error(os, maximum.error()));
    // Both bounds are allowed values: from 0 to 10, 10 passes and 42 is refused, not cut to 10.
    if ((!std::isnan(*minimum) && *number < *minimum) || (!std::isnan(*maximum) && *number > *maximum)) {
      return a11y_error(code::bad_request, "set_value needs a number from " + format_number(*minimum) + " to " +
                                               format_number(*maximum) + " for this slider.");
    }
    return done(os, r.set_range_value(*number));
  }
  auto text = live_pattern(os, e, plat::Pat::Value);
  if (!text) return std::unexpected(text.error());
  if (auto w = check_writable(os, **text); !w) return w;
  return done(os, (*text)->set_value(*value));
}

// Asks the live element, as the field may have changed since it was read. If the question itself
// fails, the action is refused as well.
Result<void> password_check(plat::Os& os, plat::Element& e) {
  auto pw = e.current_is_password();
  if (!pw) return std::unexpected(com_error_to_a11y_error(os, pw.error()));
  if (*pw) return a11y_error(code::secret_field, std::string(msg::secret_field));
  return {};
}

template <class F>
Result<void> on_pattern(plat::Os& os, plat::Element& e, plat::Pat pat, F call) {
  auto p = live_pattern(os, e, pat);
  if (!p) return std::unexpected(p.error());
  return done(os, call(**p));
}

}  // namespace

Result<void> act_job(UiaWorker& worker, const std::string& id, Action action, const std::optional<std::string>& value) {
  auto it = worker.element_map.find(id);
  if (it == worker.element_map.end()) return a11y_error(code::stale_ref, std::string(msg::stale));
  auto& os = *worker.os;
  if (secure_desktop_active(os)) return a11y_error(code::secure_desktop, std::string(msg::secure_desktop));
  auto& e = *it->second;
  using P = plat::Pattern;
  switch (action) {
    case Action::Invoke: return on_pattern(os, e, plat::Pat::Invoke, [](P& p) { return p.invoke(); });
    case Action::Toggle: return on_pattern(os, e, plat::Pat::Toggle, [](P& p) { return p.toggle(); });
    case Action::Select: return on_pattern(os, e, plat::Pat::SelectionItem, [](P& p) { return p.select(); });
    case Action::Expand: return on_pattern(os, e, plat::Pat::ExpandCollapse, [](P& p) { return p.expand(); });
    case Action::Collapse: return on_pattern(os, e, plat::Pat::ExpandCollapse, [](P& p) { return p.collapse(); });
    case Action::Scroll: return on_pattern(os, e, plat::Pat::ScrollItem, [](P& p) { return p.scroll_into_view(); });
    case Action::Increment: return step(os, e, true);
    case Action::Decrement: return step(os, e, false);
    case Action::SetValue:
      // Comes before set_value looks at the value, so a password field gives the password reply
      // even when the value is missing.
      if (auto pw = password_check(os, e); !pw) return pw;
      return set_value(os, e, value);
    case Action::Focus:
      if (auto pw = password_check(os, e); !pw) return pw;
      return done(os, e.set_focus());
  }
  // Reached only by an Action that has no case above.
  return a11y_error(code::unsupported_action, std::string(msg::cannot));
}

// The reverse of password_check: a field that doesn't report itself as a password field is refused
// before the secret is used. The secret goes to the Value pattern unchanged, with no attempt to
// read digits as a slider number.
Result<void> enter_secret_job(UiaWorker& worker, const std::string& id, const std::string& secret) {
  auto it = worker.element_map.find(id);
  if (it == worker.element_map.end()) return a11y_error(code::stale_ref, std::string(msg::stale));
  auto& os = *worker.os;
  if (secure_desktop_active(os)) return a11y_error(code::secure_desktop, std::string(msg::secure_desktop));
  auto& e = *it->second;
  auto pw = e.current_is_password();
  if (!pw) return std::unexpected(com_error_to_a11y_error(os, pw.error()));
  if (!*pw) return a11y_error(code::bad_request, "That is no password field.");
  auto text = live_pattern(os, e, plat::Pat::Value);
  if (!text) return std::unexpected(text.error());
  if (auto w = check_writable(os, **text); !w) return w;
  return done(os, (*text)->set_value(secret));
}

Result<void> focus_window_job(UiaWorker& worker, plat::Hwnd hwnd) {
  auto windows = list_top_windows(worker);
  if (!windows) return std::unexpected(windows.error());
  bool listed = std::any_of(windows->begin(), windows->end(), [&](const TopWindow& w) { return w.hwnd == hwnd; });
  if (!listed) return a11y_error(code::no_window, "That window is closed.");
  // State changes only once the handle is found in the fresh list, so a refused window leaves the
  // earlier target in place.
  worker.known_windows.clear();
  for (const auto& w : *windows) worker.known_windows.insert(w.hwnd);
  worker.target_window = hwnd;
  worker.launched_window.reset();
  if (worker.os->is_iconic(hwnd)) worker.os->restore_window(hwnd);
  worker.os->set_foreground_window(hwnd);
  return {};
}

}  // namespace tinkerly::a11y
