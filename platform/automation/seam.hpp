#pragma once
// The automation platform seam: Windows UI Automation (COM) and the Win32 window, process, input and shell
// calls the automation backend needs, in plain C++ types. An implementation only makes the call, converts the
// types and releases what it got; every default, loop and decision stays with the caller.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tinkerly::plat {

// The PowerShell script that looks up an installed app in the Start menu by the name in TINKERLY_APP and
// prints its AppID and name (exit 3 when there is none). The simulated desktop answers exactly this script.
inline constexpr std::string_view kStartAppsScript =
    "[Console]::OutputEncoding = [Text.Encoding]::UTF8\n"
    "$n = $env:TINKERLY_APP\n"
    "$all = @(Get-StartApps)\n"
    "$a = $all | ? { $_.Name -eq $n } | select -First 1\n"
    "if (-not $a) { $a = $all | ? { $_.Name -like ($n + '*') } | sort { $_.Name.Length } | select -First 1 }\n"
    "if (-not $a) { $a = $all | ? { $_.Name -like ('*' + $n + '*') } | sort { $_.Name.Length } | select -First 1 }\n"
    "if (-not $a) { exit 3 }\n"
    "$a.AppID\n"
    "$a.Name\n"
    "exit 0";

using Hwnd = std::int64_t;
using Pid = std::uint32_t;

// A failed COM call: its HRESULT and the description of the error information it left, if any. A success
// HRESULT here means the call succeeded but returned no object.
struct ComError {
  std::int32_t hr = 0;
  std::optional<std::string> description;
};
template <class T>
using Com = std::expected<T, ComError>;

inline constexpr std::int32_t hr_element_not_available = static_cast<std::int32_t>(0x80040201u);
inline constexpr std::int32_t hr_not_supported = static_cast<std::int32_t>(0x80040204u);
inline constexpr std::int32_t hr_access_denied = static_cast<std::int32_t>(0x80070005u);
inline constexpr std::int32_t hr_fail = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t hr_invalid_arg = static_cast<std::int32_t>(0x80070057u);
inline constexpr std::int32_t hr_no_interface = static_cast<std::int32_t>(0x80004002u);

enum class Prop : int {
  RuntimeId = 30000,
  ProcessId = 30002,
  ControlType = 30003,
  Name = 30005,
  IsKeyboardFocusable = 30009,
  IsEnabled = 30010,
  AutomationId = 30011,
  ClassName = 30012,
  HelpText = 30013,
  IsPassword = 30019,
  NativeWindowHandle = 30020,
  ValueIsReadOnly = 30046,
  RangeValueIsReadOnly = 30048,
  ExpandCollapseState = 30070,
  WindowIsModal = 30077,
  SelectionItemIsSelected = 30079,
  ToggleState = 30086,
  AriaRole = 30101,
};

enum class Pat : int {
  Invoke = 10000,
  Selection = 10001,
  Value = 10002,
  RangeValue = 10003,
  ExpandCollapse = 10005,
  SelectionItem = 10010,
  Toggle = 10015,
  ScrollItem = 10017,
};

enum class TreeScope : int { Element = 1, Children = 2, Descendants = 4, Subtree = 7 };

// Toggle and expand/collapse states as UI Automation numbers them.
inline constexpr int toggle_off = 0, toggle_on = 1, toggle_indeterminate = 2;
inline constexpr int expand_collapsed = 0, expand_expanded = 1, expand_partially = 2, expand_leaf = 3;

// A VARIANT as the backend reads it: empty, VT_BOOL, VT_I4, VT_R8, VT_BSTR, VT_ARRAY|VT_I4, or anything else.
struct OtherVariant {
  friend bool operator==(OtherVariant, OtherVariant) = default;
};
using Variant =
    std::variant<std::monostate, bool, std::int32_t, double, std::string, std::vector<std::int32_t>, OtherVariant>;

class Element;
class ElementArray;
class Pattern;
class Condition;
class CacheRequest;
using ElementRef = std::shared_ptr<Element>;
using ElementArrayRef = std::shared_ptr<ElementArray>;
using PatternRef = std::shared_ptr<Pattern>;
using ConditionRef = std::shared_ptr<Condition>;
using CacheRequestRef = std::shared_ptr<CacheRequest>;

// Every object below belongs to the thread that created the automation and is used only there.

class Condition {
 public:
  virtual ~Condition() = default;
};

class CacheRequest {
 public:
  virtual ~CacheRequest() = default;
  virtual Com<void> add_property(Prop prop) = 0;
  virtual Com<void> add_pattern(Pat pat) = 0;
  virtual Com<void> set_tree_scope(TreeScope scope) = 0;
  virtual Com<void> set_tree_filter(const Condition& filter) = 0;
};

class ElementArray {
 public:
  virtual ~ElementArray() = default;
  virtual Com<int> length() = 0;
  virtual Com<ElementRef> element(int index) = 0;  // null element: success without an object
};

class Element {
 public:
  virtual ~Element() = default;
  // Null results (success without an object) are passed through for the caller to judge.
  virtual Com<ElementArrayRef> find_all_build_cache(TreeScope scope, const Condition& condition,
                                                    const CacheRequest& cache) = 0;
  virtual Com<ElementRef> find_first_build_cache(TreeScope scope, const Condition& condition,
                                                 const CacheRequest& cache) = 0;
  virtual Com<ElementRef> build_updated_cache(const CacheRequest& cache) = 0;
  virtual Com<Variant> cached(Prop prop) = 0;
  virtual Com<PatternRef> cached_pattern(Pat pat) = 0;  // null: the element has no such pattern
  virtual Com<ElementArrayRef> cached_children() = 0;
  virtual Com<ElementRef> current_labeled_by() = 0;
  virtual Com<std::string> current_name() = 0;
  virtual Com<bool> current_is_password() = 0;
  virtual Com<PatternRef> current_pattern(Pat pat) = 0;  // null: the element has no such pattern
  virtual Com<void> set_focus() = 0;
};

// One control-pattern object. Calling a method of another pattern kind answers E_NOINTERFACE.
class Pattern {
 public:
  enum class Range { Value, Minimum, Maximum, SmallChange, LargeChange };
  virtual ~Pattern() = default;
  virtual Com<void> invoke() = 0;
  virtual Com<void> toggle() = 0;
  virtual Com<void> select() = 0;
  virtual Com<void> expand() = 0;
  virtual Com<void> collapse() = 0;
  virtual Com<void> scroll_into_view() = 0;
  virtual Com<int> cached_toggle_state() = 0;
  virtual Com<int> cached_expand_collapse_state() = 0;
  virtual Com<bool> cached_is_selected() = 0;
  virtual Com<bool> cached_is_read_only() = 0;  // value or range value
  virtual Com<std::string> current_value() = 0;  // value
  virtual Com<bool> current_is_read_only() = 0;  // value or range value
  virtual Com<void> set_value(const std::string& text) = 0;
  virtual Com<double> range(Range which) = 0;
  virtual Com<void> set_range_value(double value) = 0;
  virtual Com<ElementArrayRef> current_selection() = 0;  // selection
};

class Automation {
 public:
  virtual ~Automation() = default;
  virtual Com<ElementRef> root_element() = 0;
  virtual Com<ConditionRef> create_true_condition() = 0;
  virtual Com<ConditionRef> control_view_condition() = 0;
  virtual Com<ConditionRef> create_int_property_condition(Prop prop, std::int32_t value) = 0;
  virtual Com<CacheRequestRef> create_cache_request() = 0;
};
using AutomationRef = std::shared_ptr<Automation>;

enum class Elevation { NotElevated, Elevated, Unknown };  // Unknown: the process or its token cannot be read

struct SpawnSpec {
  std::string program;  // Windows path
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env_add;  // added to a copy of our environment
  bool no_window = false;                                    // CREATE_NO_WINDOW
  bool null_stdio = false;
};
struct SpawnResult {
  bool started = false;
  std::uint32_t error = 0;  // system error code when not started
};
struct CaptureResult {
  bool started = false;
  std::uint32_t error = 0;
  std::uint32_t exit_code = 0;
  std::string out;  // standard output bytes
};

// The Esc key as one reader sees it: down now, and whether it went down since that reader's previous read, so
// that a tap between two reads is not lost (Windows: bits 0x8000 and 0x0001 of GetAsyncKeyState(VK_ESCAPE)).
struct EscapeState {
  bool down = false;
  bool pressed_since_last_read = false;
};

class EscapeReader {
 public:
  virtual ~EscapeReader() = default;
  virtual EscapeState read() = 0;
};

inline constexpr std::uint32_t error_file_not_found = 2;
inline constexpr std::uint32_t error_elevation_required = 740;

// Win32 calls. Thread-safe: any thread may call them.
class Os {
 public:
  virtual ~Os() = default;
  virtual Hwnd foreground_window() = 0;
  virtual std::optional<std::string> process_image_path(Pid pid) = 0;
  virtual Elevation process_elevation(Pid pid) = 0;
  virtual std::optional<std::string> input_desktop_name() = 0;  // none: a call failed
  virtual std::optional<Hwnd> find_child_window(Hwnd parent, std::string_view class_name) = 0;
  virtual std::optional<Pid> window_process(Hwnd window) = 0;
  virtual bool is_iconic(Hwnd window) = 0;
  virtual void restore_window(Hwnd window) = 0;
  virtual bool set_foreground_window(Hwnd window) = 0;
  virtual std::optional<std::pair<std::int32_t, std::int32_t>> cursor_pos() = 0;
  // Presses count from the reader's first read on. One thread reads it; dropping it releases what it holds.
  virtual std::unique_ptr<EscapeReader> escape_reader() = 0;
  virtual std::optional<std::string> user_display_name() = 0;
  virtual std::optional<std::string> env(std::string_view name) = 0;
  // Shell calls need a single-threaded apartment on the calling thread.
  virtual bool com_initialize_sta() = 0;
  virtual void com_uninitialize() = 0;
  virtual bool shell_execute(std::string_view file, std::optional<std::string_view> params) = 0;
  virtual SpawnResult spawn(const SpawnSpec& spec) = 0;
  virtual CaptureResult run_capture(const SpawnSpec& spec) = 0;
  virtual bool is_file(std::string_view path) = 0;
  virtual std::optional<std::vector<std::string>> list_dir(std::string_view path) = 0;  // entry names
  virtual std::string system_error_text(std::uint32_t error) = 0;
  virtual std::string hresult_text(std::int32_t hr) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Os& os() = 0;
  // The calling thread joins the multi-threaded apartment; false when that failed.
  virtual bool com_initialize_mta() = 0;
  virtual void com_uninitialize() = 0;
  virtual Com<AutomationRef> create_automation() = 0;  // null: success without an object
};

}  // namespace tinkerly::plat
