/*
 * Sets up the automation objects the worker thread keeps for its life and supplies helpers that
 * its jobs share. start_worker fills UiaWorker with the automation object, a match-all condition
 * and two cache requests; list_top_windows then lists the desktop's windows through the smaller
 * request, so their properties arrive with the search itself. COM errors are turned into plain
 * text for a failed start and into an error code for a job. The rest deals with process names, the
 * secure desktop, shell launches and paths.
 */
#include <thread>

#include "a11y/backend/worker.hpp"
#include "a11y/rules/fold.hpp"
#include "platform/thread/thread.hpp"

namespace tinkerly::a11y {

using plat::Pat;
using plat::Prop;

const Prop window_cache_props[4] = {Prop::NativeWindowHandle, Prop::ProcessId, Prop::ClassName, Prop::Name};
const Prop tree_cache_props[15] = {
    Prop::RuntimeId,       Prop::ControlType,          Prop::Name,          Prop::AutomationId,
    Prop::HelpText,        Prop::IsEnabled,            Prop::IsPassword,    Prop::IsKeyboardFocusable,
    Prop::ToggleState,     Prop::ExpandCollapseState,  Prop::SelectionItemIsSelected,
    Prop::ValueIsReadOnly, Prop::RangeValueIsReadOnly, Prop::AriaRole,      Prop::WindowIsModal,
};
const Pat tree_cache_patterns[7] = {Pat::Invoke,        Pat::Toggle,         Pat::Value,     Pat::RangeValue,
                                    Pat::SelectionItem, Pat::ExpandCollapse, Pat::ScrollItem};

// An hr of 0 is a success code; the two functions below recognise a missing object by hr >= 0.
plat::ComError no_object_error() { return plat::ComError{0, std::nullopt}; }

std::string com_failure_text(plat::Os& os, const plat::ComError& error) {
  std::string text;
  if (error.description && !is_blank(*error.description)) {
    text = *error.description;
  } else if (error.hr >= 0) {
    // A success code whose object is missing: the system's text would read "completed successfully".
    text = "the call returned no object";
  } else {
    text = os.hresult_text(error.hr);
  }
  // Only the trailing white space goes (system texts end with a line break).
  std::string_view kept = trim_white(text);
  // kept is a view into text, so its offset plus its length is the new size and leading white
  // space stays. "Access is denied." followed by a line break is cut to 17 characters.
  text.resize(kept.empty() ? 0 : static_cast<std::size_t>(kept.data() - text.data()) + kept.size());
  return text;
}

A11yError com_error_to_a11y_error(plat::Os& os, const plat::ComError& error) {
  if (error.hr == plat::hr_element_not_available) return {code::stale_ref, std::string(msg::stale)};
  if (error.hr == plat::hr_access_denied) return {code::elevated, std::string(msg::elevated)};
  // A success code arrives here when a call worked but gave no object. That is reported as
  // something the element can't do, not as a failure of UI Automation.
  if (error.hr == plat::hr_not_supported || error.hr >= 0) {
    return {code::unsupported_action, std::string(msg::cannot)};
  }
  return {code::failed, "Windows UI Automation failed: " + com_failure_text(os, error)};
}

namespace {

// Folds two failures into one: the call's own error, and a success with a null object. Callers can
// then use the value without a second null check.
template <class T>
std::expected<T, plat::ComError> require(plat::Com<T> result) {
  if (!result) return std::unexpected(result.error());
  if (!*result) return std::unexpected(no_object_error());
  return *result;
}

// Stops at the first failure and leaves in w what was already made; the worker's main function
// clears it.
std::expected<void, plat::ComError> start_steps(UiaWorker& w) {
  auto automation = require(w.platform->create_automation());
  if (!automation) return std::unexpected(automation.error());
  w.automation = *automation;
  auto truth = require(w.automation->create_true_condition());
  if (!truth) return std::unexpected(truth.error());
  w.true_condition = *truth;

  auto window_cache = require(w.automation->create_cache_request());
  if (!window_cache) return std::unexpected(window_cache.error());
  w.window_cache = *window_cache;
  for (Prop p : window_cache_props) {
    if (auto r = w.window_cache->add_property(p); !r) return std::unexpected(r.error());
  }

  auto tree_cache = require(w.automation->create_cache_request());
  if (!tree_cache) return std::unexpected(tree_cache.error());
  w.tree_cache = *tree_cache;
  // One read brings the whole subtree, cut down to the control view. Properties and patterns that
  // are not in the tables can't be read from the cache afterwards.
  if (auto r = w.tree_cache->set_tree_scope(plat::TreeScope::Subtree); !r) return std::unexpected(r.error());
  auto control_view = require(w.automation->control_view_condition());
  if (!control_view) return std::unexpected(control_view.error());
  if (auto r = w.tree_cache->set_tree_filter(**control_view); !r) return std::unexpected(r.error());
  for (Prop p : tree_cache_props) {
    if (auto r = w.tree_cache->add_property(p); !r) return std::unexpected(r.error());
  }
  for (Pat p : tree_cache_patterns) {
    if (auto r = w.tree_cache->add_pattern(p); !r) return std::unexpected(r.error());
  }
  return {};
}

}  // namespace

std::expected<void, std::string> start_worker(UiaWorker& worker) {
  auto started = start_steps(worker);
  if (!started) return std::unexpected(com_failure_text(*worker.os, started.error()));
  return {};
}

Result<std::vector<TopWindow>> list_top_windows(UiaWorker& worker) {
  auto& os = *worker.os;
  auto root = require(worker.automation->root_element());
  if (!root) return std::unexpected(com_error_to_a11y_error(os, root.error()));
  auto all = require((*root)->find_all_build_cache(plat::TreeScope::Children, *worker.true_condition,
                                                   *worker.window_cache));
  if (!all) return std::unexpected(com_error_to_a11y_error(os, all.error()));
  auto length = (*all)->length();
  if (!length) return std::unexpected(com_error_to_a11y_error(os, length.error()));
  std::vector<TopWindow> out;
  for (int i = 0; i < *length; ++i) {
    auto element = (*all)->element(i);
    // Windows can vanish while they are being listed, so an entry that can't be read is skipped
    // and doesn't fail the whole list.
    if (!element || !*element) continue;
    auto hwnd = (*element)->cached(Prop::NativeWindowHandle);
    auto pid = (*element)->cached(Prop::ProcessId);
    if (!hwnd || !pid) continue;
    auto* h = std::get_if<std::int32_t>(&*hwnd);
    auto* p = std::get_if<std::int32_t>(&*pid);
    if (!h || !p) continue;
    // A missing class name or title becomes an empty string, whereas a window without a handle or
    // process id was dropped above.
    auto text = [&](Prop prop) {
      auto v = (*element)->cached(prop);
      if (!v) return std::string();
      auto* s = std::get_if<std::string>(&*v);
      return s ? *s : std::string();
    };
    out.push_back(TopWindow{text(Prop::ClassName), text(Prop::Name), *element, static_cast<plat::Hwnd>(*h),
                            static_cast<plat::Pid>(*p)});
  }
  return out;
}

std::optional<std::string> process_image_name(plat::Os& os, plat::Pid pid) {
  auto path = os.process_image_path(pid);
  if (!path) return std::nullopt;
  // "C:\Windows\Explorer.EXE" becomes "explorer.exe"; a path without a backslash is used whole.
  auto cut = path->find_last_of('\\');
  return to_lower_full(cut == std::string::npos ? *path : path->substr(cut + 1));
}

// Leans towards true: a name that can't be read counts as secure. The name is cut at its first NUL
// and compared without regard to ASCII case, so "Default" gives false, while "Winlogon", with 8
// characters, gives true at the length test.
bool secure_desktop_active(plat::Os& os) {
  auto name = os.input_desktop_name();
  if (!name) return true;
  std::string_view n = *name;
  n = n.substr(0, std::min(n.find('\0'), n.size()));
  if (n.size() != 7) return true;
  constexpr std::string_view normal = "default";
  for (std::size_t i = 0; i < 7; ++i) {
    char c = n[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != normal[i]) return true;
  }
  return false;
}

namespace {

// The thread uses the arguments and ok by reference. That holds because the join comes before the
// return, and the join also makes the write to ok visible here.
bool shell_on_own_thread(plat::Os& os, const std::string& file, const std::optional<std::string>& params) {
  bool ok = false;
  std::thread shell([&] {
    platform::name_this_thread("shell");
    bool com = os.com_initialize_sta();
    ok = os.shell_execute(file, params ? std::optional<std::string_view>(*params) : std::nullopt);
    if (com) os.com_uninitialize();
  });
  shell.join();
  return ok;
}

}  // namespace

bool shell_open(plat::Os& os, const std::string& file) { return shell_on_own_thread(os, file, std::nullopt); }

bool shell_open_with_params(plat::Os& os, const std::string& file, const std::string& params) {
  return shell_on_own_thread(os, file, params);
}

// Adds a separator only where one is lacking: "C:" and "C:\" joined with "Windows" both give
// "C:\Windows". An empty folder gives rest alone, and a backslash that begins rest is kept.
std::string win_path_join(std::string_view folder, std::string_view rest) {
  std::string out(folder);
  if (!out.empty() && out.back() != '\\') out.push_back('\\');
  out.append(rest);
  return out;
}

// One instance for the whole process, constructed on the first call; C++ guarantees this happens
// once even if threads race.
ControlPanelWindows& CONTROL_PANEL_WINDOWS() {
  static ControlPanelWindows windows;
  return windows;
}

}  // namespace tinkerly::a11y
