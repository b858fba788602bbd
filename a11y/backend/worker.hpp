#pragma once
// The state and shared functions of the UI Automation worker thread. Everything here runs on that thread.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "a11y/records/records.hpp"
#include "platform/automation/seam.hpp"

namespace tinkerly::a11y {

struct UiaWorker {
  plat::Platform* platform = nullptr;
  plat::Os* os = nullptr;
  plat::AutomationRef automation;
  plat::ConditionRef true_condition;
  plat::CacheRequestRef window_cache;
  plat::CacheRequestRef tree_cache;
  std::unordered_map<std::string, plat::ElementRef> element_map;
  std::unordered_set<plat::Hwnd> known_windows;
  plat::Hwnd open_foreground = 0;
  std::optional<plat::Hwnd> target_window;
  std::optional<plat::Hwnd> launched_window;
  std::optional<plat::Hwnd> last_read_window;
  std::optional<std::string> app_name;
  std::optional<std::string> applet_name;
};

struct TopWindow {
  std::string class_name;
  std::string title;
  plat::ElementRef element;
  plat::Hwnd hwnd = 0;
  plat::Pid pid = 0;
};

// The cache tables, in the order they are added.
extern const plat::Prop window_cache_props[4];
extern const plat::Prop tree_cache_props[15];
extern const plat::Pat tree_cache_patterns[7];

// Start-up of the worker state; the failure text on failure (what was made is released by the caller).
std::expected<void, std::string> start_worker(UiaWorker& worker);

std::string com_failure_text(plat::Os& os, const plat::ComError& error);
A11yError com_error_to_a11y_error(plat::Os& os, const plat::ComError& error);
// A call that succeeded without its object counts as this error.
plat::ComError no_object_error();

Result<std::vector<TopWindow>> list_top_windows(UiaWorker& worker);
std::optional<std::string> process_image_name(plat::Os& os, plat::Pid pid);
bool secure_desktop_active(plat::Os& os);
// Each runs the shell call on a new thread of its own in a single-threaded apartment, joined at once.
bool shell_open(plat::Os& os, const std::string& file);
bool shell_open_with_params(plat::Os& os, const std::string& file, const std::string& params);

// Windows path joining with backslashes.
std::string win_path_join(std::string_view folder, std::string_view rest);

// The tree walk of one read.
struct WalkState {
  std::uint32_t counter = 0;
  std::unordered_map<std::string, plat::ElementRef> element_map;
};
std::optional<Element> walk_element_tree(const plat::ElementRef& element, std::uint32_t depth, WalkState& state,
                                         bool web);
// The shortest decimal text that reads back as the same number, without exponent.
std::string format_number(double value);

// Jobs.
struct ControlPanelWindows {
  std::mutex mutex;
  std::vector<std::pair<std::string, plat::Hwnd>> pairs;
};
ControlPanelWindows& CONTROL_PANEL_WINDOWS();

Result<Element> read_window_job(UiaWorker& worker, AppKind kind);
bool exe_matches_app(std::string_view app_name, std::string_view image_name, std::string_view title);
std::vector<std::string> app_name_words(std::string_view app_name);

Result<void> act_job(UiaWorker& worker, const std::string& id, Action action, const std::optional<std::string>& value);
Result<void> focus_window_job(UiaWorker& worker, plat::Hwnd hwnd);
// Sets the value of an element that is a live password field, and of nothing else.
Result<void> enter_secret_job(UiaWorker& worker, const std::string& id, const std::string& secret);

struct LaunchUri {
  std::string uri;
};
struct LaunchProgram {
  std::string program;
  std::vector<std::string> args;
};
struct LaunchBrowser {
  AppKind kind;
  std::optional<std::string> address;
};
struct LaunchApp {
  std::string name;
};
using Launch = std::variant<LaunchUri, LaunchProgram, LaunchBrowser, LaunchApp>;

Launch launch_for(const Target& target);
Result<void> open_target_job(UiaWorker& worker, const Launch& launch);
bool valid_app_name(std::string_view name);
struct StartApp {
  std::string app_id, name;
};
Result<StartApp> find_start_app(plat::Os& os, std::string_view name);

// Messages used by more than one job.
namespace msg {
inline constexpr std::string_view stale = "That element is gone: read again.";
inline constexpr std::string_view elevated =
    "This window runs as administrator, and Windows doesn't let apps operate a window that runs as administrator. "
    "Give the user steps instead.";
inline constexpr std::string_view cannot = "That element can't do that.";
inline constexpr std::string_view read_only = "That element is read-only.";
inline constexpr std::string_view secure_desktop =
    "Windows is showing a secure screen (a permission prompt or the Ctrl+Alt+Del screen) that apps can't read or "
    "operate. The user has to answer it first.";
inline constexpr std::string_view secret_field =
    "That is a password field: Tinkerly never types or reads passwords. The user does it.";
inline constexpr std::string_view no_system_root = "Windows' folder is not known (SystemRoot is not set).";
inline constexpr std::string_view settings_not_opened = "Windows could not open that Settings page.";
}  // namespace msg

}  // namespace tinkerly::a11y
