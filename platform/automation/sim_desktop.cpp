/*
 * Simulates a Windows desktop in memory, so that code written against the UI Automation and
 * process interfaces can run without a real one. A model holds processes, windows and trees of
 * nodes; shell_execute and spawn add windows to it, and the automation objects read and change the
 * same nodes. A client goes from create_automation to the root element, lists windows, then works
 * on elements and patterns through cached snapshots or live calls. One mutex guards the model, the
 * call log and the list of thread violations. It is not recursive, so callbacks run under it must
 * work on the Model they are given and not call back into the desktop.
 */
#include "platform/automation/sim_desktop.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/thread/thread.hpp"

namespace tinkerly::plat::sim {
namespace {

// Only the bytes A to Z change, so multi-byte UTF-8 text passes through intact and the result does
// not depend on the locale.
std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool iequal(std::string_view a, std::string_view b) { return lower_ascii(a) == lower_ascii(b); }

// Splits on the backslash alone: "C:\Tools\MMC.EXE" gives "mmc.exe". A path without a backslash is
// returned whole, in lower case, which lets callers compare the result with lower-case literals.
std::string file_name_of(std::string_view path) {
  auto cut = path.find_last_of('\\');
  return lower_ascii(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string thread_name() { return platform::this_thread_name(); }

ComError com_error(std::int32_t hr, std::string text) { return ComError{hr, std::move(text)}; }

// Visits the node before its children and reads the child list after f has run, so f may edit the
// node it is given. A null node is skipped.
void for_each_node(const NodeRef& node, const std::function<void(Node&)>& f) {
  if (!node) return;
  f(*node);
  for (const auto& child : node->children) for_each_node(child, f);
}

// Compares addresses, not contents. The result is null when the target is the root itself or is
// not in this tree, so callers must test it.
Node* parent_of(const NodeRef& root, const Node* target) {
  if (!root) return nullptr;
  for (const auto& child : root->children) {
    if (child.get() == target) return root.get();
    if (auto* p = parent_of(child, target)) return p;
  }
  return nullptr;
}

// A deep copy; labels that point inside the tree point inside the copy.
NodeRef clone_tree(const NodeRef& root) {
  // Maps each original node to its copy. Labels are redirected in a second pass because a label
  // may point to a node that the first pass has not copied yet. The root must not be null, since
  // copy dereferences it.
  std::map<const Node*, NodeRef> copies;
  std::function<NodeRef(const NodeRef&)> copy = [&](const NodeRef& n) {
    auto c = std::make_shared<Node>(*n);
    copies[n.get()] = c;
    // The copied node still shares its children with the original here; clearing the list and
    // refilling it with copies is what separates the two trees.
    c->children.clear();
    for (const auto& child : n->children) c->children.push_back(copy(child));
    return c;
  };
  NodeRef out = copy(root);
  for_each_node(out, [&](Node& n) {
    if (auto label = n.labeled_by.lock()) {
      // A label outside the tree has no entry in the map and keeps pointing at the original node.
      if (auto it = copies.find(label.get()); it != copies.end()) n.labeled_by = it->second;
    }
  });
  return out;
}

// Keeps what the user changed in a window for the next time it opens (where the tree kept its shape).
void copy_state_back(Node& to, const Node& from) {
  to.toggle_state = from.toggle_state;
  to.value = from.value;
  to.range = from.range;
  to.selected = from.selected;
  to.expand_state = from.expand_state;
  // Children are paired by position, so a different count makes the pairing meaningless and the
  // walk stops here. The state of this node has already been copied by then, and other branches
  // that kept their shape are still handled.
  if (to.children.size() != from.children.size()) return;
  for (std::size_t i = 0; i < to.children.size(); ++i) copy_state_back(*to.children[i], *from.children[i]);
}

}  // namespace

// ----- the model ---------------------------------------------------------------------------------------

Pid Model::add_process(std::string image_path, Elevation elevation) {
  Pid pid = next_pid;
  next_pid += 4;
  processes[pid] = Process{pid, std::move(image_path), elevation, false};
  return pid;
}

// Finds a running process by its path, ignoring ASCII case, and starts one only if there is none.
// Callers that need a separate process for each launch use add_process instead.
Pid Model::process_for(const std::string& image_path) {
  for (const auto& [pid, p] : processes) {
    if (iequal(p.image_path, image_path)) return pid;
  }
  return add_process(image_path);
}

void Model::assign_runtime_ids(Node& root, Hwnd hwnd) {
  // for_each_node wants a shared pointer, so the root is wrapped in one with an empty deleter. It
  // owns nothing and must not outlive this call.
  for_each_node(std::shared_ptr<Node>(&root, [](Node*) {}), [&](Node& n) {
    // An id set beforehand is kept, which lets a model fix the ids of chosen nodes. The running
    // counter keeps generated ids apart even within one window.
    if (!n.runtime_id) n.runtime_id = std::vector<std::int32_t>{42, static_cast<std::int32_t>(hwnd), next_runtime++};
  });
}

// Takes over the tree as the live content of a new window, so callers that want to keep their
// template pass a clone. The root must not be null, and its control type is overwritten whatever
// the caller had set.
Hwnd Model::add_window(Pid pid, NodeRef root, bool make_foreground) {
  Hwnd hwnd = next_hwnd;
  next_hwnd += 0x10;
  root->control_type = 50032;
  assign_runtime_ids(*root, hwnd);
  // New windows go to the front, so listings show the newest first and close_window can fall back
  // on the front entry. Window pointers obtained earlier should be looked up again by handle after
  // this.
  windows.insert(windows.begin(), Window{hwnd, pid, false, {}, std::move(root)});
  if (make_foreground) foreground = hwnd;
  return hwnd;
}

// Looks through top-level windows only; the handle of a child window gives null.
Window* Model::window(Hwnd hwnd) {
  for (auto& w : windows) {
    if (w.hwnd == hwnd) return &w;
  }
  return nullptr;
}

void Model::close_window(Hwnd hwnd) {
  auto it = std::find_if(windows.begin(), windows.end(), [&](const Window& w) { return w.hwnd == hwnd; });
  if (it == windows.end()) return;
  // A window opened from a stored page writes the user's changes back to that page before its tree
  // goes away. Windows without a source lose them.
  if (it->source) copy_state_back(*it->source, *it->root);
  // Clients may still hold these nodes through shared pointers. Clearing the flag makes their live
  // calls fail with the not-available error rather than act on a window that is gone.
  for_each_node(it->root, [](Node& n) { n.alive = false; });
  windows.erase(it);
  // Focus moves only if the closed window had it, and goes to the most recently added window that
  // is left, or to 0 when none is.
  if (foreground == hwnd) foreground = windows.empty() ? 0 : windows.front().hwnd;
}

bool Model::has_file(std::string_view path) const {
  // Only the query is lowered here, so entries in files must be stored in lower case or they are
  // not found.
  return files.contains(lower_ascii(path));
}

// Shows a settings page in the single Settings window, creating that window on first use. An
// unknown page falls back to a default entry if the model has one; otherwise the call returns
// false and changes nothing.
bool Model::open_settings(const std::string& page) {
  auto it = settings_pages.find(page);
  if (it == settings_pages.end()) it = settings_pages.find("");
  if (it == settings_pages.end()) return false;
  // Each opening works on a fresh clone, so the stored page stays as it is until copy_state_back
  // updates it. It is a lambda so that cloning can wait until the old window state has been saved.
  auto new_root = [&] {
    NodeRef root = clone_tree(it->second);
    root->class_name = "ApplicationFrameWindow";
    if (root->name.empty()) root->name = "Settings";
    return root;
  };
  // The frame process owns the top-level window while the settings process owns the child window
  // inside it. The child's process id is therefore what identifies the Settings window in the loop
  // below.
  Pid frame = process_for("C:\\Windows\\System32\\ApplicationFrameHost.exe");
  Pid settings = process_for("C:\\Windows\\ImmersiveControlPanel\\SystemSettings.exe");
  // Settings reuses its one window.
  for (auto& w : windows) {
    for (const auto& child : w.child_windows) {
      if (child.pid == settings) {
        // What the user changed is kept first, so the same page opened again shows it.
        if (w.source) copy_state_back(*w.source, *w.root);
        // Elements of the previous page must go stale even though the window handle stays the
        // same.
        for_each_node(w.root, [](Node& n) { n.alive = false; });
        w.source = it->second;
        NodeRef root = new_root();
        // This path bypasses add_window, so the control type and the runtime ids have to be set
        // here as well.
        root->control_type = 50032;
        assign_runtime_ids(*root, w.hwnd);
        w.root = root;
        w.iconic = false;
        foreground = w.hwnd;
        return true;
      }
    }
  }
  Hwnd hwnd = add_window(frame, new_root());
  // The window is looked up by handle because add_window returns no pointer. The source is what
  // lets a later close or page change save the user's state.
  window(hwnd)->source = it->second;
  // The child takes the next handle from the same counter as top-level windows, which keeps the
  // two kinds distinct. If the frame gets handle h, the child gets h + 0x10 and the next window h
  // + 0x20.
  window(hwnd)->child_windows.push_back(ChildWindow{"Windows.UI.Core.CoreWindow", next_hwnd, settings});
  next_hwnd += 0x10;
  return true;
}

// Builds a window tree from an address bar and a document, then puts it into the browser's
// existing window or into a new one. The page is looked up by the exact address first and then
// with a slash added; an address the model does not know still opens, with itself as the title.
Hwnd Model::open_browser(const Browser& browser, const std::string& address) {
  WebPage page;
  if (auto it = web_pages.find(address); it != web_pages.end()) {
    page = it->second;
  } else if (auto slash = web_pages.find(address + "/"); slash != web_pages.end()) {
    page = slash->second;
  } else {
    page.title = address.empty() ? "New Tab" : address;
  }
  auto doc = std::make_shared<Node>();
  doc->control_type = 50030;
  doc->name = page.title;
  doc->value = ValueState{address, true};
  // Page content is cloned so that actions in the window do not alter the stored page.
  for (const auto& n : page.content) doc->children.push_back(clone_tree(n));
  auto bar = std::make_shared<Node>();
  bar->control_type = 50004;
  bar->name = "Address and search bar";
  bar->value = ValueState{address, false};
  bar->focusable = true;
  auto root = std::make_shared<Node>();
  root->class_name = browser.class_name;
  root->name = page.title + browser.title_suffix;
  root->children = {bar, doc};
  Pid pid = process_for(browser.image_path);
  for (auto& w : windows) {
    // One process per image path means one reused window per browser: a second address replaces
    // the content under the same handle. The old nodes are marked dead first so that elements held
    // from the earlier page fail.
    if (w.pid == pid) {
      for_each_node(w.root, [](Node& n) { n.alive = false; });
      root->control_type = 50032;
      assign_runtime_ids(*root, w.hwnd);
      w.root = root;
      foreground = w.hwnd;
      return w.hwnd;
    }
  }
  return add_window(pid, root);
}

// Each launch gets its own process and window, even for an app that is already open. An app
// without a window template opens an empty window that carries the app's name. No source is set,
// so changes made there are not kept after closing.
Hwnd Model::open_start_app(const StartApp& app) {
  auto root = app.window ? clone_tree(app.window) : std::make_shared<Node>();
  if (root->name.empty()) root->name = app.name;
  return add_window(add_process(app.image_path), root);
}

// ----- the seam objects ---------------------------------------------------------------------------------

struct SimDesktop::Internal {
  // A plain back pointer is enough, since the desktop owns this object and sets the pointer in its
  // constructor.
  SimDesktop* desk = nullptr;
  bool log_on = true;
  std::vector<Call> calls;
  std::vector<std::string> violations;
  // Successful initializations minus uninitializations; 0 means that the calls were paired.
  int com_balance = 0;
  std::shared_ptr<InputSource> input;

  std::mutex& mutex() { return desk->mutex_; }
  Model& model() { return desk->model_; }
  // Records the name of the calling thread along with the call, so the log also shows where each
  // call came from.
  void log(std::string method, std::string args = {}, std::vector<std::pair<std::string, std::string>> env = {}) {
    if (log_on) calls.push_back(Call{std::move(method), std::move(args), thread_name(), std::move(env)});
  }
  // Records a violation and lets the call go on. Results therefore do not change with the thread,
  // and misuse shows up in thread_violations instead.
  void check_thread(std::thread::id owner, std::string_view what) {
    if (owner != std::this_thread::get_id()) {
      violations.push_back(std::string(what) + " used on thread \"" + thread_name() + "\"");
    }
  }
  // A fault set for this very node and method wins over one set for the method in general. Faults
  // are not used up: they apply to each matching call until the model is edited.
  std::optional<ComError> fault(const Node* node, const std::string& method) {
    auto& m = desk->model_;
    if (node) {
      if (auto it = m.node_faults.find({node, method}); it != m.node_faults.end()) return it->second;
    }
    if (auto it = m.call_faults.find(method); it != m.call_faults.end()) return it->second;
    return std::nullopt;
  }
};

namespace {

using Lock = std::lock_guard<std::mutex>;
using Internal = SimDesktop::Internal;

struct SimCondition final : Condition {
  enum Kind { True, ControlView, Property } kind = True;
  Prop prop = Prop::ControlType;
  std::int32_t value = 0;
  bool matches(const Node& n) const {
    // True matches each node and ControlView follows the node's own flag. A Property condition
    // compares control types only; on another property it matches nothing.
    if (kind != Property) return kind == True || n.control_view;
    return prop == Prop::ControlType && n.control_type == value;
  }
};

// Collects what a client asks to have cached. The setters touch only this object, so they take no
// lock; snapshot reads the result later.
struct SimCacheRequest final : CacheRequest {
  std::vector<Prop> props;
  std::vector<Pat> pats;
  TreeScope scope = TreeScope::Element;
  bool control_view_filter = false;

  Com<void> add_property(Prop prop) override {
    props.push_back(prop);
    return {};
  }
  Com<void> add_pattern(Pat pat) override {
    pats.push_back(pat);
    return {};
  }
  Com<void> set_tree_scope(TreeScope s) override {
    scope = s;
    return {};
  }
  Com<void> set_tree_filter(const Condition& filter) override {
    auto* c = dynamic_cast<const SimCondition*>(&filter);
    // Only the control-view condition has an effect as a filter. Another kind of condition counts
    // as no filter.
    control_view_filter = c && c->kind == SimCondition::ControlView;
    return {};
  }
};

// The values of a node as they were when a cache request was served. It does not follow later
// changes, so cached reads go on showing the old state until the client builds a new cache.
struct Snapshot {
  std::vector<std::pair<Prop, Variant>> props;
  std::vector<Pat> pats;
  // Tells "children were not asked for" from "there are none": cached_children fails in the first
  // case and returns an empty array in the second.
  bool children_cached = false;
  std::vector<ElementRef> children;
  // The pointer refers to storage inside the snapshot and is valid only as long as the snapshot
  // lives. Null means that the property was not requested.
  const Variant* prop(Prop p) const {
    for (const auto& [k, v] : props) {
      if (k == p) return &v;
    }
    return nullptr;
  }
};

// For most patterns, support is expressed by the optional field being filled. SimPattern objects
// are created after this test, which is why their actions dereference those optionals directly.
bool node_has_pattern(const Node& n, Pat p) {
  switch (p) {
    case Pat::Invoke: return n.invoke_count.has_value();
    case Pat::Selection: return n.selection;
    case Pat::Value: return n.value.has_value();
    case Pat::RangeValue: return n.range.has_value();
    case Pat::ExpandCollapse: return n.expand_state.has_value();
    case Pat::SelectionItem: return n.selected.has_value();
    case Pat::Toggle: return n.toggle_state.has_value();
    case Pat::ScrollItem: return n.scroll_count.has_value();
  }
  return false;
}

// Reads one property from the live node. An empty variant stands for a property the node lacks,
// such as the toggle state of a node without one, and this differs from a property that was not
// cached. The handle and process id are passed in because nodes do not store them.
Variant node_prop(const Node& n, Prop p, Hwnd hwnd, Pid pid, bool is_window) {
  switch (p) {
    case Prop::RuntimeId: return n.runtime_id.value_or(std::monostate{});
    case Prop::ProcessId: return static_cast<std::int32_t>(pid);
    case Prop::ControlType: return n.control_type;
    case Prop::Name: return n.name;
    case Prop::IsKeyboardFocusable: return n.focusable;
    case Prop::IsEnabled: return n.enabled;
    case Prop::AutomationId: return n.automation_id;
    case Prop::ClassName: return n.class_name;
    case Prop::HelpText: return n.help_text;
    case Prop::IsPassword: return n.password;
    // Only the window's own element reports a handle; elements inside it report 0.
    case Prop::NativeWindowHandle: return is_window ? static_cast<std::int32_t>(hwnd) : std::int32_t{0};
    case Prop::ValueIsReadOnly: return n.value ? Variant(n.value->read_only) : Variant(std::monostate{});
    case Prop::RangeValueIsReadOnly: return n.range ? Variant(n.range->read_only) : Variant(std::monostate{});
    case Prop::ExpandCollapseState: return n.expand_state ? Variant(*n.expand_state) : Variant(std::monostate{});
    case Prop::WindowIsModal: return n.modal;
    case Prop::SelectionItemIsSelected: return n.selected ? Variant(*n.selected) : Variant(std::monostate{});
    case Prop::ToggleState: return n.toggle_state ? Variant(*n.toggle_state) : Variant(std::monostate{});
    case Prop::AriaRole: return n.aria_role;
  }
  return std::monostate{};
}

std::string node_label(const Node* n) { return n ? "\"" + n->name + "\"" : std::string("root"); }

struct Ctx {
  // A strong reference: each automation object that holds a context keeps the desktop alive, so a
  // client may outlive the creator's own pointer.
  std::shared_ptr<SimDesktop> desk;
  Internal& in() const { return desk->internal(); }
};

class SimElement;

// A list of elements together with their nodes. The two vectors run in parallel and must have
// equal length, because element checks the index against items and then uses it on nodes to look
// for a fault.
struct SimArray final : ElementArray {
  Ctx ctx;
  std::thread::id owner = std::this_thread::get_id();
  std::vector<ElementRef> items;
  std::vector<NodeRef> nodes;
  Com<int> length() override {
    Lock lock(ctx.in().mutex());
    ctx.in().check_thread(owner, "element array");
    // No node is involved here, so only faults set for the method as a whole apply.
    if (auto f = ctx.in().fault(nullptr, "length")) return std::unexpected(*f);
    return static_cast<int>(items.size());
  }
  Com<ElementRef> element(int index) override {
    Lock lock(ctx.in().mutex());
    ctx.in().check_thread(owner, "element array");
    // Valid indexes run from 0 to the size less one. The negative test comes first because the
    // cast would turn -1 into a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
      return std::unexpected(ComError{hr_invalid_arg, {}});
    }
    // The fault is looked up under "fetch", not under the name of this method, so one chosen item
    // of a list can be made to fail.
    if (auto f = ctx.in().fault(nodes[static_cast<std::size_t>(index)].get(), "fetch")) return std::unexpected(*f);
    return items[static_cast<std::size_t>(index)];
  }
};

// One control pattern of one node. Actions go through act, live reads through live and cached
// reads through cached_prop, and each of these first checks that the called method belongs to the
// kind of pattern held.
class SimPattern final : public Pattern {
 public:
  SimPattern(Ctx ctx, NodeRef node, std::shared_ptr<const Snapshot> snap, Pat kind, Hwnd hwnd)
      : ctx_(std::move(ctx)), node_(std::move(node)), snap_(std::move(snap)), kind_(kind), hwnd_(hwnd) {}

  Com<void> invoke() override {
    return act(Pat::Invoke, "invoke", [](Node& n) { ++*n.invoke_count; });
  }
  Com<void> toggle() override {
    return act(Pat::Toggle, "toggle", [](Node& n) {
      // A state other than on, including an indeterminate one, becomes on. A stuck node reports
      // success without changing, so callers can notice it only by reading the state again.
      if (!n.stuck) n.toggle_state = *n.toggle_state == toggle_on ? toggle_off : toggle_on;
    });
  }
  Com<void> select() override {
    return act(Pat::SelectionItem, "select", [this](Node& n) {
      // The parent is searched for in the window's present tree. If the window is gone or the node
      // is its root, no sibling is touched and the node is still selected.
      if (auto* w = ctx_.in().model().window(hwnd_)) {
        if (auto* parent = parent_of(w->root, &n)) {
          for (auto& sibling : parent->children) {
            // Only siblings that support selection are cleared; the others must keep an empty
            // field, or they would start to offer the pattern. Selecting the second of (true,
            // false, empty) gives (false, true, empty).
            if (sibling->selected) sibling->selected = false;
          }
          // A drop-down list closes once a choice is made.
          if (parent->popup_children && parent->expand_state) parent->expand_state = expand_collapsed;
        }
      }
      n.selected = true;
    });
  }
  Com<void> expand() override {
    return act(Pat::ExpandCollapse, "expand", [](Node& n) { n.expand_state = expand_expanded; });
  }
  Com<void> collapse() override {
    return act(Pat::ExpandCollapse, "collapse", [](Node& n) { n.expand_state = expand_collapsed; });
  }
  Com<void> scroll_into_view() override {
    return act(Pat::ScrollItem, "scroll_into_view", [](Node& n) { ++*n.scroll_count; });
  }
  Com<int> cached_toggle_state() override { return cached_int(Pat::Toggle, Prop::ToggleState); }
  Com<int> cached_expand_collapse_state() override {
    return cached_int(Pat::ExpandCollapse, Prop::ExpandCollapseState);
  }
  Com<bool> cached_is_selected() override { return cached_bool(Pat::SelectionItem, Prop::SelectionItemIsSelected); }
  Com<bool> cached_is_read_only() override {
    // The same question has two meanings: for a range pattern it concerns the range, for the rest
    // the text value. Kinds other than these two fail the check for Value.
    if (kind_ == Pat::RangeValue) return cached_bool(Pat::RangeValue, Prop::RangeValueIsReadOnly);
    return cached_bool(Pat::Value, Prop::ValueIsReadOnly);
  }
  Com<std::string> current_value() override {
    return live<std::string>(Pat::Value, "current_value", [](Node& n) { return n.value->text; });
  }
  Com<bool> current_is_read_only() override {
    if (kind_ == Pat::RangeValue) {
      return live<bool>(Pat::RangeValue, "current_is_read_only", [](Node& n) { return n.range->read_only; });
    }
    return live<bool>(Pat::Value, "current_is_read_only", [](Node& n) { return n.value->read_only; });
  }
  Com<void> set_value(const std::string& text) override {
    // Like the real desktop, the simulation never writes a password into its log.
    return act(Pat::Value, "set_value", [&](Node& n) {
      n.value->text = text;
      n.last_set_value = text;
    }, node_->password ? std::string("[secret]") : text);
  }
  Com<double> range(Range which) override {
    return live<double>(Pat::RangeValue, "range", [which](Node& n) {
      switch (which) {
        case Range::Value: return n.range->value;
        case Range::Minimum: return n.range->minimum;
        case Range::Maximum: return n.range->maximum;
        case Range::SmallChange: return n.range->small_change;
        case Range::LargeChange: return n.range->large_change;
      }
      return 0.0;
    });
  }
  Com<void> set_range_value(double value) override {
    char buf[64];
    // Seventeen significant digits identify a double exactly, so the log keeps the precise value:
    // 0.1 appears as 0.10000000000000001. The longest such text is well below the buffer size.
    std::snprintf(buf, sizeof buf, "%.17g", value);
    return act(Pat::RangeValue, "set_range_value", [value](Node& n) { n.range->value = value; }, buf);
  }
  Com<ElementArrayRef> current_selection() override;

 private:
  // Checks in a fixed order: pattern kind, planned fault, then whether the node is alive. A
  // planned fault therefore hides the not-available error of a closed window. The lock must
  // already be held.
  Com<void> check(Pat need, const std::string& method) {
    ctx_.in().check_thread(owner_, "pattern");
    if (kind_ != need) return std::unexpected(ComError{hr_no_interface, {}});
    if (auto f = ctx_.in().fault(node_.get(), method)) return std::unexpected(*f);
    if (!node_->alive) return std::unexpected(com_error(hr_element_not_available, "The element is not available."));
    return {};
  }
  template <class F>
  Com<void> act(Pat need, const std::string& method, F change, std::string arg = {}) {
    Lock lock(ctx_.in().mutex());
    // Logged before the check, so refused calls show up as well.
    ctx_.in().log(method, node_label(node_.get()) + (arg.empty() ? "" : " " + arg));
    if (auto ok = check(need, method); !ok) return ok;
    change(*node_);
    auto& model = ctx_.in().model();
    // The handler sees the node after the change and may edit the model, even open or close
    // windows. It runs with the mutex held.
    if (node_->on_action) node_->on_action(model, *node_, method);
    // Closing comes after the handler and goes by handle, so it does nothing if the handler has
    // already closed the window. This pattern still holds the node, which outlives the window's
    // tree.
    if (method == "invoke" && node_->closes_window) model.close_window(hwnd_);
    return {};
  }
  // The reading counterpart of act: same lock, log and checks, but it returns the node's present
  // value and runs no handler.
  template <class T, class F>
  Com<T> live(Pat need, const std::string& method, F read) {
    Lock lock(ctx_.in().mutex());
    ctx_.in().log(method, node_label(node_.get()));
    if (auto ok = check(need, method); !ok) return std::unexpected(ok.error());
    return read(*node_);
  }
  // Returns null exactly when status holds an error, and the callers rely on that. There is no
  // test for a live node, so cached values stay readable after the window has closed.
  const Variant* cached_prop(Pat need, Prop prop, Com<void>& status) {
    ctx_.in().check_thread(owner_, "pattern");
    status = {};
    if (kind_ != need) status = std::unexpected(ComError{hr_no_interface, {}});
    else if (!snap_) status = std::unexpected(ComError{hr_invalid_arg, "not a cached pattern"});
    else if (const Variant* v = snap_->prop(prop)) return v;
    else status = std::unexpected(ComError{hr_invalid_arg, "property not cached"});
    return nullptr;
  }
  Com<int> cached_int(Pat need, Prop prop) {
    Lock lock(ctx_.in().mutex());
    Com<void> status;
    const Variant* v = cached_prop(need, prop, status);
    if (!v) return std::unexpected(status.error());
    // The property may be cached yet hold an empty variant or another type, for example when the
    // node lacked it at snapshot time; that gives the general failure code.
    if (auto* i = std::get_if<std::int32_t>(v)) return *i;
    return std::unexpected(ComError{hr_fail, {}});
  }
  Com<bool> cached_bool(Pat need, Prop prop) {
    Lock lock(ctx_.in().mutex());
    Com<void> status;
    const Variant* v = cached_prop(need, prop, status);
    if (!v) return std::unexpected(status.error());
    if (auto* b = std::get_if<bool>(v)) return *b;
    return std::unexpected(ComError{hr_fail, {}});
  }

  Ctx ctx_;
  NodeRef node_;
  std::shared_ptr<const Snapshot> snap_;
  Pat kind_;
  Hwnd hwnd_;
  std::thread::id owner_ = std::this_thread::get_id();
};

// Snapshots a node for a cache request; the desktop is locked.
std::shared_ptr<Snapshot> snapshot(const Ctx& ctx, const NodeRef& n, Hwnd hwnd, Pid pid, bool is_window,
                                   const SimCacheRequest& cache, int child_levels);

// An element is a handle on a live node plus, if it came from a cache request, a snapshot. Methods
// named cached read the snapshot, while those named current go to the node and fail once it is
// dead. Updating the cache returns a new element and leaves this one as it was.
class SimElement final : public Element {
 public:
  // `node` null: the desktop's root element.
  SimElement(Ctx ctx, NodeRef node, std::shared_ptr<Snapshot> snap, Hwnd hwnd, Pid pid, bool is_window)
      : node_(std::move(node)), ctx_(std::move(ctx)), snap_(std::move(snap)), hwnd_(hwnd), pid_(pid),
        is_window_(is_window) {}

  Com<ElementArrayRef> find_all_build_cache(TreeScope scope, const Condition& condition,
                                            const CacheRequest& cache) override {
    Lock lock(ctx_.in().mutex());
    ctx_.in().check_thread(owner_, "element");
    ctx_.in().log("find_all_build_cache", node_label(node_.get()));
    if (auto f = ctx_.in().fault(node_.get(), "find_all_build_cache")) return std::unexpected(*f);
    // Listing is supported for one case only: the direct children of the desktop root, which are
    // the windows.
    if (node_ || scope != TreeScope::Children) return std::unexpected(ComError{hr_not_supported, {}});
    auto& model = ctx_.in().model();
    ++model.listings;
    // Runs a change planned for this listing before the windows are read, so its effect is already
    // in the result. The count starts at 1: an entry under 3 fires on the third listing. Calls
    // that failed above are not counted.
    if (auto it = model.on_listing.find(model.listings); it != model.on_listing.end()) it->second(model);
    auto& req = dynamic_cast<const SimCacheRequest&>(cache);
    auto& cond = dynamic_cast<const SimCondition&>(condition);
    auto array = std::make_shared<SimArray>();
    array->ctx = ctx_;
    for (const auto& w : model.windows) {
      if (!cond.matches(*w.root)) continue;
      // Depth 0 means that windows are listed without cached children, whatever scope the request
      // has. A client calls build_updated_cache on the window it wants to get the rest.
      auto snap = snapshot(ctx_, w.root, w.hwnd, w.pid, true, req, 0);
      array->items.push_back(std::make_shared<SimElement>(ctx_, w.root, snap, w.hwnd, w.pid, true));
      array->nodes.push_back(w.root);
    }
    return ElementArrayRef(array);
  }

  Com<ElementRef> find_first_build_cache(TreeScope scope, const Condition& condition,
                                         const CacheRequest& cache) override {
    Lock lock(ctx_.in().mutex());
    ctx_.in().check_thread(owner_, "element");
    ctx_.in().log("find_first_build_cache", node_label(node_.get()));
    if (auto f = ctx_.in().fault(node_.get(), "find_first_build_cache")) return std::unexpected(*f);
    if (!node_ || scope != TreeScope::Descendants) return std::unexpected(ComError{hr_not_supported, {}});
    if (!node_->alive) return std::unexpected(com_error(hr_element_not_available, "The element is not available."));
    auto& cond = dynamic_cast<const SimCondition&>(condition);
    NodeRef found;
    std::function<void(const NodeRef&)> search = [&](const NodeRef& n) {
      for (const auto& child : n->children) {
        // Depth first, in document order, ending at the first match. With children B and C of the
        // start node and D inside B, a condition that fits both C and D yields D. The start node
        // itself is not tested.
        if (found) return;
        if (cond.matches(*child)) found = child;
        else search(child);
      }
    };
    search(node_);
    // Finding nothing is a success with a null reference, so callers must test both the result and
    // the reference.
    if (!found) return ElementRef{};
    auto& req = dynamic_cast<const SimCacheRequest&>(cache);
    return ElementRef(std::make_shared<SimElement>(ctx_, found, snapshot(ctx_, found, hwnd_, pid_, false, req, levels(req)),
                                                   hwnd_, pid_, false));
  }

  Com<ElementRef> build_updated_cache(const CacheRequest& cache) override {
    Lock lock(ctx_.in().mutex());
    ctx_.in().check_thread(owner_, "element");
    ctx_.in().log("build_updated_cache", node_label(node_.get()));
    if (auto f = ctx_.in().fault(node_.get(), "build_updated_cache")) return std::unexpected(*f);
    if (!node_) return std::unexpected(ComError{hr_not_supported, {}});
    if (!node_->alive) return std::unexpected(com_error(hr_element_not_available, "The element is not available."));
    auto& req = dynamic_cast<const SimCacheRequest&>(cache);
    return ElementRef(std::make_shared<SimElement>(
        ctx_, node_, snapshot(ctx_, node_, hwnd_, pid_, is_window_, req, levels(req)), hwnd_, pid_, is_window_));
  }

  Com<Variant> cached(Prop prop) override {
    Lock lock(ctx_.in().mutex());
    ctx_.in().check_thread(owner_, "element");
    if (auto f = ctx_.in().fault(node_.get(), "cached")) return std::unexpected(*f);
    // Without a snapshot, as on the root or on an element from a current call, each property
    // counts as not cached.
    if (snap_) {
      if (const Variant* v = snap_->prop(prop)) return *v;
    }
    return std::unexpected(ComError{hr_invalid_arg, "property not cached"});
  }

  Com<PatternRef> cached_pattern(Pat pat) override {
    Lock lock(ctx_.in().mutex());
    ctx_.in().check_thread(owner_, "element");
    // The pattern must have been part of the cache request. This test also covers the root, which
    // has no snapshot, so the node is not null below.
    if (!snap_ || std::find(snap_->pats.begin(), snap_->pats.end(), pat) == snap_->pats.end()) {
      return std::unexpected(ComError{hr_invalid_arg, "pattern not cached"});
    }
    // A pattern that was requested but that the node does not support gives a null reference, not
    // an error.
    if (!node_has_pattern(*node_, pat)) return PatternRef{};
    return PatternRef(std::make_shared<SimPattern>(ctx_, node_, snap_, pat, hwnd_));
  }

  Com<ElementArrayRef> cached_children() override {
    Lock lock(ctx_.in().mutex());
    ctx_.in().check_thread(owner_, "element");
    if (auto f = ctx_.in().fault(node_.get(), "cached_children")) return std::unexpected(*f);
    if (!snap_ || !snap_->children_cached) return std::unexpected(ComError{hr_invalid_arg, "children not cached"});
    auto array = std::make_shared<SimArray>();
    array->ctx = ctx_;
    array->items = snap_->children;
    // The cast holds because snapshot fills its children with SimElement objects. Pushing one node
    // for each item keeps the array's two vectors aligned.
    for (const auto& c : snap_->children) array->nodes.push_back(static_cast<SimElement*>(c.get())->node_);
    return ElementArrayRef(array);
  }

  Com<ElementRef> current_labeled_by() override {
    Lock lock(ctx_.in().mutex());
    if (auto bad = live_check("current_labeled_by"); !bad) return std::unexpected(bad.error());
    auto label = node_->labeled_by.lock();
    if (!label) return ElementRef{};
    // The label's element has no snapshot, so its name must be read live or a cache built for it
    // first.
    return ElementRef(std::make_shared<SimElement>(ctx_, label, nullptr, hwnd_, pid_, false));
  }
  Com<std::string> current_name() override {
    Lock lock(ctx_.in().mutex());
    if (auto bad = live_check("current_name"); !bad) return std::unexpected(bad.error());
    return node_->name;
  }
  Com<bool> current_is_password() override {
    Lock lock(ctx_.in().mutex());
    if (auto bad = live_check("current_is_password"); !bad) return std::unexpected(bad.error());
    return node_->password;
  }
  Com<PatternRef> current_pattern(Pat pat) override {
    Lock lock(ctx_.in().mutex());
    if (auto bad = live_check("current_pattern"); !bad) return std::unexpected(bad.error());
    if (!node_has_pattern(*node_, pat)) return PatternRef{};
    return PatternRef(std::make_shared<SimPattern>(ctx_, node_, nullptr, pat, hwnd_));
  }
  Com<void> set_focus() override {
    Lock lock(ctx_.in().mutex());
    ctx_.in().log("set_focus", node_label(node_.get()));
    if (auto bad = live_check("set_focus"); !bad) return bad;
    ++node_->focus_count;
    // Focus is modelled by a counter; an effect such as content appearing on focus is left to the
    // handler.
    if (node_->on_action) node_->on_action(ctx_.in().model(), *node_, "set_focus");
    return {};
  }

  NodeRef node_;

 private:
  // Turns the request's scope into a number of child levels: 0 for the element alone, 1 for
  // Children and 1048576 for a whole subtree, far deeper than a tree is expected to be. snapshot
  // counts it down by one at each level.
  static int levels(const SimCacheRequest& req) {
    if (req.scope == TreeScope::Subtree || req.scope == TreeScope::Descendants) return 1 << 20;
    return req.scope == TreeScope::Children ? 1 : 0;
  }
  // Shared checks of the live calls on elements. The root has no node and is refused first, which
  // also keeps the later tests from dereferencing null.
  Com<void> live_check(const std::string& method) {
    ctx_.in().check_thread(owner_, "element");
    if (!node_) return std::unexpected(ComError{hr_not_supported, {}});
    if (auto f = ctx_.in().fault(node_.get(), method)) return std::unexpected(*f);
    if (!node_->alive) return std::unexpected(com_error(hr_element_not_available, "The element is not available."));
    return {};
  }

  Ctx ctx_;
  std::shared_ptr<Snapshot> snap_;
  Hwnd hwnd_;
  Pid pid_;
  bool is_window_;
  std::thread::id owner_ = std::this_thread::get_id();
};

// The cached children of a node under the control-view filter: filtered-out nodes give their children.
void cached_kids(const NodeRef& n, bool filter, std::vector<NodeRef>& out) {
  // The items of a closed drop-down are not visible to clients. A popup node without an expand
  // state compares unequal too and also hides its children.
  if (n->popup_children && n->expand_state != expand_expanded) return;
  for (const auto& child : n->children) {
    // If P has children X and C, X is outside the control view and X holds A and B, the filtered
    // children of P are A, B and C.
    if (filter && !child->control_view) cached_kids(child, filter, out);
    else out.push_back(child);
  }
}

// Copies the requested properties, then builds elements for the children with snapshots of their
// own, down to the given depth. Below the last level children_cached stays false. Must run with
// the mutex held, since it reads live nodes.
std::shared_ptr<Snapshot> snapshot(const Ctx& ctx, const NodeRef& n, Hwnd hwnd, Pid pid, bool is_window,
                                   const SimCacheRequest& cache, int child_levels) {
  auto snap = std::make_shared<Snapshot>();
  snap->props.reserve(cache.props.size());
  for (Prop p : cache.props) snap->props.emplace_back(p, node_prop(*n, p, hwnd, pid, is_window));
  // Lists the patterns that were asked for, not those the node supports; cached_pattern tests
  // support later.
  snap->pats = cache.pats;
  if (child_levels > 0) {
    snap->children_cached = true;
    std::vector<NodeRef> kids;
    cached_kids(n, cache.control_view_filter, kids);
    for (const auto& k : kids) {
      snap->children.push_back(std::make_shared<SimElement>(
          ctx, k, snapshot(ctx, k, hwnd, pid, false, cache, child_levels - 1), hwnd, pid, false));
    }
  }
  return snap;
}

// Collects the selected nodes at any depth below this one, leaving out the node itself. The
// elements returned have no snapshot, and their process id is 0 because a pattern does not carry
// one.
Com<ElementArrayRef> SimPattern::current_selection() {
  Lock lock(ctx_.in().mutex());
  ctx_.in().log("current_selection", node_label(node_.get()));
  if (auto ok = check(Pat::Selection, "current_selection"); !ok) return std::unexpected(ok.error());
  auto array = std::make_shared<SimArray>();
  array->ctx = ctx_;
  for_each_node(node_, [&](Node& n) {
    if (&n != node_.get() && n.selected && *n.selected) {
      auto ref = std::shared_ptr<Node>(node_, &n);  // aliasing: kept alive by the selection's owner
      array->items.push_back(std::make_shared<SimElement>(ctx_, ref, nullptr, hwnd_, 0, false));
      array->nodes.push_back(ref);
    }
  });
  return ElementArrayRef(array);
}

// The entry point for clients: gives out the root element, conditions and cache requests. Its
// calls are not logged, but they are checked for the owning thread and for planned faults.
class SimAutomation final : public Automation {
 public:
  explicit SimAutomation(Ctx ctx) : ctx_(std::move(ctx)) {}
  Com<ElementRef> root_element() override {
    Lock lock(ctx_.in().mutex());
    ctx_.in().check_thread(owner_, "automation");
    if (auto f = ctx_.in().fault(nullptr, "root_element")) return std::unexpected(*f);
    return ElementRef(std::make_shared<SimElement>(ctx_, nullptr, nullptr, 0, 0, false));
  }
  Com<ConditionRef> create_true_condition() override { return make(SimCondition::True, "create_true_condition"); }
  Com<ConditionRef> control_view_condition() override {
    return make(SimCondition::ControlView, "control_view_condition");
  }
  Com<ConditionRef> create_int_property_condition(Prop prop, std::int32_t value) override {
    auto c = make(SimCondition::Property, "create_int_property_condition");
    if (c) {
      // make has released the lock by now, and the condition can be filled in without it because
      // nobody else has seen it yet. The cast relies on make creating a SimCondition.
      auto* sc = static_cast<SimCondition*>(c->get());
      sc->prop = prop;
      sc->value = value;
    }
    return c;
  }
  Com<CacheRequestRef> create_cache_request() override {
    Lock lock(ctx_.in().mutex());
    ctx_.in().check_thread(owner_, "automation");
    if (auto f = ctx_.in().fault(nullptr, "create_cache_request")) return std::unexpected(*f);
    return CacheRequestRef(std::make_shared<SimCacheRequest>());
  }

 private:
  Com<ConditionRef> make(SimCondition::Kind kind, const std::string& method) {
    Lock lock(ctx_.in().mutex());
    ctx_.in().check_thread(owner_, "automation");
    if (auto f = ctx_.in().fault(nullptr, method)) return std::unexpected(*f);
    auto c = std::make_shared<SimCondition>();
    c->kind = kind;
    return ConditionRef(c);
  }
  Ctx ctx_;
  std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace

// ----- the desktop --------------------------------------------------------------------------------------

SimDesktop::SimDesktop() : internal_(std::make_unique<Internal>()) {
  internal_->desk = this;
  model_.env = {{"SystemRoot", "C:\\Windows"}, {"USERNAME", "alex"}};
  // Paths are in lower case because has_file lowers only the query. A program must be listed here
  // before spawn or run_capture will start it.
  model_.files = {"c:\\windows\\system32\\control.exe", "c:\\windows\\system32\\mmc.exe",
                  "c:\\windows\\system32\\windowspowershell\\v1.0\\powershell.exe"};
}

// The desktop must be owned by a shared pointer, since create_automation and escape_reader take
// further references from the object itself.
std::shared_ptr<SimDesktop> SimDesktop::create() { return std::shared_ptr<SimDesktop>(new SimDesktop()); }

// The way to change the model from outside: the change is applied as a whole under the lock, so no
// client call sees half of it.
void SimDesktop::edit(const std::function<void(Model&)>& change) {
  Lock lock(mutex_);
  change(model_);
}

// Returns a copy, so the caller can go through it while other threads go on logging.
std::vector<Call> SimDesktop::calls() {
  Lock lock(mutex_);
  return internal_->calls;
}

std::vector<std::string> SimDesktop::thread_violations() {
  Lock lock(mutex_);
  return internal_->violations;
}

// Turning the log off stops new entries but keeps those already recorded.
void SimDesktop::set_call_log(bool on) {
  Lock lock(mutex_);
  internal_->log_on = on;
}

void SimDesktop::set_input_source(std::shared_ptr<InputSource> input) {
  Lock lock(mutex_);
  internal_->input = std::move(input);
}

bool SimDesktop::com_initialize_mta() {
  Lock lock(mutex_);
  internal_->log("com_initialize_mta");
  // A failed initialization is logged but not counted, so the caller must not pair it with
  // com_uninitialize.
  if (model_.com_init_fails) return false;
  ++internal_->com_balance;
  return true;
}

void SimDesktop::com_uninitialize() {
  Lock lock(mutex_);
  internal_->log("com_uninitialize");
  --internal_->com_balance;
}

int SimDesktop::com_balance() {
  Lock lock(mutex_);
  return internal_->com_balance;
}

Com<AutomationRef> SimDesktop::create_automation() {
  Lock lock(mutex_);
  internal_->log("create_automation");
  if (model_.create_automation_fault) return std::unexpected(*model_.create_automation_fault);
  return AutomationRef(std::make_shared<SimAutomation>(Ctx{shared_from_this()}));
}

Hwnd SimDesktop::foreground_window() {
  Lock lock(mutex_);
  return model_.foreground;
}

// An unknown process and one whose image cannot be read give the same empty result.
std::optional<std::string> SimDesktop::process_image_path(Pid pid) {
  Lock lock(mutex_);
  auto it = model_.processes.find(pid);
  if (it == model_.processes.end() || it->second.image_unreadable) return std::nullopt;
  return it->second.image_path;
}

Elevation SimDesktop::process_elevation(Pid pid) {
  Lock lock(mutex_);
  auto it = model_.processes.find(pid);
  return it == model_.processes.end() ? Elevation::Unknown : it->second.elevation;
}

std::optional<std::string> SimDesktop::input_desktop_name() {
  Lock lock(mutex_);
  return model_.input_desktop;
}

// Class names are compared with case. This is how a client gets from the frame window of Settings
// to the inner window, which belongs to a different process.
std::optional<Hwnd> SimDesktop::find_child_window(Hwnd parent, std::string_view class_name) {
  Lock lock(mutex_);
  if (auto* w = model_.window(parent)) {
    for (const auto& c : w->child_windows) {
      if (c.class_name == class_name) return c.hwnd;
    }
  }
  return std::nullopt;
}

// Accepts top-level and child handles. For Settings, the outer handle gives the frame process and
// the inner one the settings process.
std::optional<Pid> SimDesktop::window_process(Hwnd window) {
  Lock lock(mutex_);
  for (const auto& w : model_.windows) {
    if (w.hwnd == window) return w.pid;
    for (const auto& c : w.child_windows) {
      if (c.hwnd == window) return c.pid;
    }
  }
  return std::nullopt;
}

bool SimDesktop::is_iconic(Hwnd window) {
  Lock lock(mutex_);
  auto* w = model_.window(window);
  return w && w->iconic;
}

void SimDesktop::restore_window(Hwnd window) {
  Lock lock(mutex_);
  internal_->log("restore_window", std::to_string(window));
  if (auto* w = model_.window(window)) w->iconic = false;
}

// Changes the foreground handle only: a minimized window stays minimized until restore_window is
// called. Handles that are not top-level windows are refused.
bool SimDesktop::set_foreground_window(Hwnd window) {
  Lock lock(mutex_);
  internal_->log("set_foreground_window", std::to_string(window));
  if (!model_.window(window)) return false;
  model_.foreground = window;
  return true;
}

std::optional<std::pair<std::int32_t, std::int32_t>> SimDesktop::cursor_pos() {
  std::shared_ptr<InputSource> input;
  {
    Lock lock(mutex_);
    if (!internal_->input) return model_.cursor;
    // The source is copied under the lock and called after the lock is released, so it may call
    // back into the desktop without blocking on the same mutex. The copy keeps it alive if another
    // is set meanwhile.
    input = internal_->input;
  }
  return input->cursor_pos();
}

namespace {
// Esc from the model: `escape` is the key held down, `escape_taps` counts presses.
class ModelEscapeReader final : public EscapeReader {
 public:
  ModelEscapeReader(std::weak_ptr<SimDesktop> desk, int taps) : desk_(std::move(desk)), taps_(taps) {}
  EscapeState read() override {
    auto desk = desk_.lock();
    if (!desk) return {};
    auto [down, taps] = desk->read<std::pair<bool, int>>([](const Model& m) { return std::pair{m.escape, m.escape_taps}; });
    // A press is a change in the tap count since the last read. If the count goes from 2 to 3, the
    // next read reports a press and the one after it does not. Several taps between two reads
    // count as one.
    const bool pressed = taps != taps_;
    taps_ = taps;
    return {down, pressed};
  }

 private:
  std::weak_ptr<SimDesktop> desk_;
  int taps_;
};
}  // namespace

std::unique_ptr<EscapeReader> SimDesktop::escape_reader() {
  std::shared_ptr<InputSource> input;
  {
    Lock lock(mutex_);
    // The reader starts from the present tap count, so presses made before it was created are not
    // reported.
    if (!internal_->input) return std::make_unique<ModelEscapeReader>(weak_from_this(), model_.escape_taps);
    input = internal_->input;
  }
  return input->escape_reader();
}

std::optional<std::string> SimDesktop::user_display_name() {
  Lock lock(mutex_);
  return model_.display_name;
}

std::optional<std::string> SimDesktop::env(std::string_view name) {
  Lock lock(mutex_);
  for (const auto& [k, v] : model_.env) {
    // Variable names are matched without regard to ASCII case, as on Windows.
    if (iequal(k, name)) return v;
  }
  return std::nullopt;
}

bool SimDesktop::com_initialize_sta() {
  Lock lock(mutex_);
  internal_->log("com_initialize_sta");
  // Counts in the same balance as the MTA call, so com_uninitialize pairs with either. The model's
  // switch for failing initialization is not consulted here.
  ++internal_->com_balance;
  return true;
}

// Picks the target by the form of the file argument: a settings address, an entry of the apps
// folder or the name of a registered browser. For example, "ms-settings:display" opens the page
// "display". The result is false if nothing in the model fits.
bool SimDesktop::shell_execute(std::string_view file, std::optional<std::string_view> params) {
  Lock lock(mutex_);
  internal_->log("shell_execute", std::string(file) + (params ? " | " + std::string(*params) : std::string()));
  if (model_.shell_fails) return false;
  constexpr std::string_view settings = "ms-settings:";
  constexpr std::string_view apps = "shell:AppsFolder\\";
  if (file.starts_with(settings)) return model_.open_settings(std::string(file.substr(settings.size())));
  if (file.starts_with(apps)) {
    for (const auto& app : model_.start_apps) {
      if (app.app_id == file.substr(apps.size())) {
        model_.open_start_app(app);
        return true;
      }
    }
    return false;
  }
  for (const auto& b : model_.browsers) {
    // Browsers are found here by their short executable name and only if they are registered with
    // the shell; spawn finds them by full path instead.
    if (iequal(b.exe, file) && b.shell_registered) {
      model_.open_browser(b, std::string(params.value_or("")));
      return true;
    }
  }
  return false;
}

// Starts a program by its path. The file must exist, then a planned error for its name is applied,
// then the known programs open their windows. A program with no special handling counts as started
// and opens nothing.
SpawnResult SimDesktop::spawn(const SpawnSpec& spec) {
  Lock lock(mutex_);
  std::string args;
  for (const auto& a : spec.args) args += " " + a;
  internal_->log("spawn", spec.program + args, spec.env_add);
  if (!model_.has_file(spec.program)) return {false, error_file_not_found};
  std::string exe = file_name_of(spec.program);
  // The table is keyed by the bare file name in lower case, the form that file_name_of returns.
  if (auto it = model_.spawn_errors.find(exe); it != model_.spawn_errors.end()) return {false, it->second};
  if (exe == "control.exe") {
    // Only the exact form "/name" plus one applet selects a page, and no arguments at all select
    // the start page. Other arguments still report success but open no window, as does an applet
    // that the model lacks.
    std::string applet = spec.args.size() == 2 && spec.args[0] == "/name" ? spec.args[1] : "";
    if (!spec.args.empty() && applet.empty()) return {true, 0};
    if (auto page = model_.control_panel.find(applet); page != model_.control_panel.end()) {
      auto root = clone_tree(page->second);
      root->class_name = "CabinetWClass";
      // Control Panel windows belong to the shared explorer process, not to control.exe.
      Hwnd hwnd = model_.add_window(model_.process_for("C:\\Windows\\explorer.exe"), root);
      // Remembers the stored page so that closing the window saves the user's changes for the next
      // opening.
      model_.window(hwnd)->source = page->second;
    }
    return {true, 0};
  }
  if (exe == "mmc.exe") {
    bool as_invoker = std::any_of(spec.env_add.begin(), spec.env_add.end(), [](const auto& kv) {
      return kv.first == "__COMPAT_LAYER" && kv.second == "RunAsInvoker";
    });
    // Device Manager's console asks for administrator rights unless told to run as the invoker.
    if (!as_invoker) return {false, error_elevation_required};
    if (spec.args == std::vector<std::string>{"devmgmt.msc"} && model_.device_manager) {
      auto root = clone_tree(model_.device_manager);
      root->class_name = "MMCMainFrame";
      Hwnd hwnd = model_.add_window(model_.add_process(spec.program), root);
      model_.window(hwnd)->source = model_.device_manager;
    }
    return {true, 0};
  }
  for (const auto& b : model_.browsers) {
    if (iequal(b.image_path, spec.program)) {
      // The first argument is taken as the address, and further ones have no effect.
      model_.open_browser(b, spec.args.empty() ? "" : spec.args[0]);
      return {true, 0};
    }
  }
  return {true, 0};
}

// Stands in for running a command and reading its output. One command is understood, the lookup of
// an installed app by name; an override set in the model replaces the result before the file or
// the command is looked at.
CaptureResult SimDesktop::run_capture(const SpawnSpec& spec) {
  Lock lock(mutex_);
  internal_->log("run_capture", spec.program, spec.env_add);
  if (model_.capture_override) return *model_.capture_override;
  if (!model_.has_file(spec.program)) return {false, error_file_not_found, 0, {}};
  std::string root;
  for (const auto& [k, v] : model_.env) {
    if (iequal(k, "SystemRoot")) root = v;
  }
  // The path and each argument must match exactly, apart from case in the path, and no window may
  // be requested. A change to the command line in the calling code must be repeated here, or the
  // lookup ends with the "unexpected command" result.
  bool is_lookup = iequal(spec.program, root + "\\System32\\WindowsPowerShell\\v1.0\\powershell.exe") &&
                   spec.args.size() == 4 && spec.args[0] == "-NoProfile" && spec.args[1] == "-NonInteractive" &&
                   spec.args[2] == "-Command" && spec.args[3] == kStartAppsScript && spec.no_window;
  if (!is_lookup) return {true, 0, 1, "unexpected command\r\n"};
  std::string name;
  for (const auto& [k, v] : spec.env_add) {
    // The app name travels in an environment variable and not in the script text, so it needs no
    // quoting.
    if (k == "TINKERLY_APP") name = v;
  }
  auto lname = lower_ascii(name);
  const StartApp* best = nullptr;
  // An exact name, ignoring case, beats all partial matches, even when a shorter name would also
  // fit.
  for (const auto& app : model_.start_apps) {
    if (lower_ascii(app.name) == lname) {
      best = &app;
      break;
    }
  }
  // The first pass accepts names that start with the text, the second names that contain it, and
  // the second runs only if the first found nothing. Within a pass the shortest name wins and a
  // tie goes to the earlier app. Among "Notes Plus", "Notes" and "My Notes", "not" finds "Notes"
  // and "my" finds "My Notes".
  for (int pass = 0; pass < 2 && !best; ++pass) {
    for (const auto& app : model_.start_apps) {
      auto lapp = lower_ascii(app.name);
      bool hit = pass == 0 ? lapp.starts_with(lname) : lapp.find(lname) != std::string::npos;
      if (hit && (!best || app.name.size() < best->name.size())) best = &app;
    }
  }
  if (!best) return {true, 0, 3, {}};
  // The output begins with a UTF-8 byte order mark and uses CRLF line ends, so the caller has to
  // strip both to get the id on the first line and the name on the second.
  return {true, 0, 0, "\xEF\xBB\xBF" + best->app_id + "\r\n" + best->name + "\r\n"};
}

bool SimDesktop::is_file(std::string_view path) {
  Lock lock(mutex_);
  return model_.has_file(path);
}

// Directories exist only as prefixes of file paths, so one without files gives no result, just
// like one that is missing. The path is expected without a trailing backslash, since one is added
// here.
std::optional<std::vector<std::string>> SimDesktop::list_dir(std::string_view path) {
  Lock lock(mutex_);
  std::string prefix = lower_ascii(path) + "\\";
  std::set<std::string> names;
  for (const auto& f : model_.files) {
    if (!f.starts_with(prefix)) continue;
    auto rest = f.substr(prefix.size());
    // Keeps the part up to the next backslash, or the whole rest for a file directly in the
    // directory. With "c:\a\b\x.exe" and "c:\a\y.txt", listing "C:\a" gives "b" and "y.txt". The
    // set drops repeats and sorts.
    names.insert(rest.substr(0, rest.find('\\')));
  }
  if (names.empty()) return std::nullopt;
  return std::vector<std::string>(names.begin(), names.end());
}

// Uses fixed English texts, so results do not vary with the language of the machine. Error 2 gives
// "The system cannot find the file specified. (os error 2)". No lock is needed, as no shared state
// is read.
std::string SimDesktop::system_error_text(std::uint32_t error) {
  std::string text;
  switch (error) {
    case 2: text = "The system cannot find the file specified."; break;
    case 5: text = "Access is denied."; break;
    case 740: text = "The requested operation requires elevation."; break;
    default: text = "Unknown error"; break;
  }
  return text + " (os error " + std::to_string(error) + ")";
}

std::string SimDesktop::hresult_text(std::int32_t hr) {
  // Failure codes are negative as signed numbers, so the cast is needed to compare them with the
  // usual hexadecimal form: -2147467259 is 0x80004005.
  switch (static_cast<std::uint32_t>(hr)) {
    case 0x80004005u: return "Unspecified error";
    case 0x80070005u: return "Access is denied.";
    case 0x80040154u: return "Class not registered";
    case 0x80070057u: return "The parameter is incorrect.";
    default: break;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "Error 0x%08X", static_cast<unsigned>(hr));
  return buf;
}

}  // namespace tinkerly::plat::sim
