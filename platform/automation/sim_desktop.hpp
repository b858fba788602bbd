#pragma once
// A simulated Windows desktop behind the automation seam: processes, top-level windows in desktop order with
// element trees and control-pattern state, the foreground window, the Start menu's apps, environment and
// files, and launch handlers for what the backend starts (Settings pages, Control Panel, Device Manager, the
// browsers, Start-menu apps, the Start-menu lookup through PowerShell). Tests edit the model, inject faults
// and read the call log; the application loads a demo world from JSON.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/automation/seam.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::plat::sim {

struct Node;
using NodeRef = std::shared_ptr<Node>;
struct Model;

// Called with the model locked when a pattern action reaches a node ("invoke", "toggle", ...).
using ActionHook = std::function<void(Model&, Node&, std::string_view action)>;

struct RangeState {
  double value = 0, minimum = 0, maximum = 100, small_change = 1, large_change = 10;
  bool read_only = false;
};
struct ValueState {
  std::string text;
  bool read_only = false;
};

struct Node {
  std::optional<Variant> runtime_id;  // none: the desktop assigns a unique one
  std::int32_t control_type = 50033;  // pane
  std::string name, automation_id, help_text, aria_role, class_name;
  bool enabled = true, password = false, focusable = false, control_view = true;
  Variant modal = false;
  std::weak_ptr<Node> labeled_by;
  std::vector<NodeRef> children;
  bool alive = true;

  std::optional<int> invoke_count;  // present: has the invoke pattern
  std::optional<int> toggle_state;
  std::optional<ValueState> value;
  std::optional<RangeState> range;
  std::optional<bool> selected;  // selection item
  std::optional<int> expand_state;
  std::optional<int> scroll_count;
  bool selection = false;  // selection pattern: the selected items among the children
  int focus_count = 0;
  std::string last_set_value;
  bool closes_window = false;  // an invoke closes the node's window
  bool popup_children = false;  // the children exist only while the node is expanded (menus, drop-down lists)
  bool stuck = false;           // a toggle that does not take: the state stays as it was
  ActionHook on_action;
};

struct Process {
  Pid pid = 0;
  std::string image_path;  // Windows path
  Elevation elevation = Elevation::NotElevated;
  bool image_unreadable = false;
};

struct ChildWindow {
  std::string class_name;
  Hwnd hwnd = 0;
  Pid pid = 0;
};

struct Window {
  Hwnd hwnd = 0;
  Pid pid = 0;
  bool iconic = false;
  std::vector<ChildWindow> child_windows;
  NodeRef root;  // control type window; its name is the title and its class name the window class
  NodeRef source;  // the template it was opened from: keeps the settings the user changed after it closes
};

struct StartApp {
  std::string name, app_id, image_path;
  NodeRef window;  // the window template started for it
};

struct Browser {
  std::string exe;  // "chrome.exe"
  std::string image_path;
  std::string class_name = "Chrome_WidgetWin_1";
  std::string title_suffix;
  bool shell_registered = true;  // the shell opens it by its program name
};

struct WebPage {
  std::string title;
  std::vector<NodeRef> content;
};

struct Call {
  std::string method;
  std::string args;
  std::string thread;  // the calling thread's name
  std::vector<std::pair<std::string, std::string>> env_add;
};

struct Model {
  std::map<Pid, Process> processes;
  std::vector<Window> windows;  // desktop order
  Hwnd foreground = 0;
  std::optional<std::pair<std::int32_t, std::int32_t>> cursor = std::pair<std::int32_t, std::int32_t>{0, 0};
  bool escape = false;  // held down
  int escape_taps = 0;   // presses so far, each one a tap between two reads unless `escape` is also set
  std::optional<std::string> input_desktop = std::string("Default");
  std::optional<std::string> display_name;
  std::map<std::string, std::string> env;
  std::set<std::string> files;  // Windows paths, compared without case
  std::vector<StartApp> start_apps;
  std::vector<Browser> browsers;
  std::map<std::string, WebPage> web_pages;  // by address
  std::map<std::string, NodeRef> settings_pages;  // by page id; "" is the home page
  std::map<std::string, NodeRef> control_panel;  // by applet name; "" is the home page
  NodeRef device_manager;

  // Faults.
  std::optional<ComError> create_automation_fault;
  bool com_init_fails = false;
  std::map<std::string, ComError> call_faults;  // by seam method name, for every object
  std::map<std::pair<const Node*, std::string>, ComError> node_faults;  // by node and method
  std::map<std::string, std::uint32_t> spawn_errors;  // by program file name (lower case)
  bool shell_fails = false;
  std::optional<CaptureResult> capture_override;  // answers every run_capture

  // Scripted changes: fired when the desktop's windows are listed for the N-th time (1-based).
  std::map<int, std::function<void(Model&)>> on_listing;
  int listings = 0;

  Pid next_pid = 1000;
  Hwnd next_hwnd = 0x10010;
  std::int32_t next_runtime = 1;

  Pid add_process(std::string image_path, Elevation elevation = Elevation::NotElevated);
  Pid process_for(const std::string& image_path);  // an existing process of that image, else a new one
  Hwnd add_window(Pid pid, NodeRef root, bool foreground = true);
  Window* window(Hwnd hwnd);
  void close_window(Hwnd hwnd);
  void assign_runtime_ids(Node& node, Hwnd hwnd);
  bool has_file(std::string_view path) const;

  // Launches as the shell and the process starter see them.
  bool open_settings(const std::string& page);
  Hwnd open_browser(const Browser& browser, const std::string& address);
  Hwnd open_start_app(const StartApp& app);
};

class SimDesktop;

// Where cursor and Esc come from when not from the model (the real pointer and keyboard under X11).
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual std::optional<std::pair<std::int32_t, std::int32_t>> cursor_pos() = 0;
  virtual std::unique_ptr<EscapeReader> escape_reader() = 0;
};

class SimDesktop final : public Platform, public Os, public std::enable_shared_from_this<SimDesktop> {
 public:
  static std::shared_ptr<SimDesktop> create();
  // A desktop holding the demo world of `world` (see demo-world.json); an error text when it does not load.
  static std::expected<std::shared_ptr<SimDesktop>, std::string> from_world(const Json& world);

  void edit(const std::function<void(Model&)>& change);
  template <class T>
  T read(const std::function<T(const Model&)>& look) {
    std::lock_guard lock(mutex_);
    return look(model_);
  }
  std::vector<Call> calls();
  std::vector<std::string> thread_violations();
  void set_call_log(bool on);
  void set_input_source(std::shared_ptr<InputSource> input);

  // Platform
  Os& os() override { return *this; }
  bool com_initialize_mta() override;
  void com_uninitialize() override;
  Com<AutomationRef> create_automation() override;
  int com_balance();  // initialisations minus uninitialisations

  // Os
  Hwnd foreground_window() override;
  std::optional<std::string> process_image_path(Pid pid) override;
  Elevation process_elevation(Pid pid) override;
  std::optional<std::string> input_desktop_name() override;
  std::optional<Hwnd> find_child_window(Hwnd parent, std::string_view class_name) override;
  std::optional<Pid> window_process(Hwnd window) override;
  bool is_iconic(Hwnd window) override;
  void restore_window(Hwnd window) override;
  bool set_foreground_window(Hwnd window) override;
  std::optional<std::pair<std::int32_t, std::int32_t>> cursor_pos() override;
  std::unique_ptr<EscapeReader> escape_reader() override;
  std::optional<std::string> user_display_name() override;
  std::optional<std::string> env(std::string_view name) override;
  bool com_initialize_sta() override;
  bool shell_execute(std::string_view file, std::optional<std::string_view> params) override;
  SpawnResult spawn(const SpawnSpec& spec) override;
  CaptureResult run_capture(const SpawnSpec& spec) override;
  bool is_file(std::string_view path) override;
  std::optional<std::vector<std::string>> list_dir(std::string_view path) override;
  std::string system_error_text(std::uint32_t error) override;
  std::string hresult_text(std::int32_t hr) override;

  // For the seam objects of this desktop.
  struct Internal;
  Internal& internal() { return *internal_; }

 private:
  SimDesktop();
  friend struct Internal;
  std::mutex mutex_;
  Model model_;
  std::unique_ptr<Internal> internal_;
};

// Builds a node (and its subtree) from the JSON form used by the demo world.
std::expected<NodeRef, std::string> node_from_json(const Json& json);
// A node from JSON text; aborts on a malformed fixture (for tests).
NodeRef node(std::string_view json_text);

}  // namespace tinkerly::plat::sim
