#pragma once
// A scripted UI Automation for tests of the Windows automation layer: in-process COM objects implementing the
// client interfaces over a small element tree, registered as the CUIAutomation class of this process, so the
// layer's own CoCreateInstance finds it. Cache requests are honoured (only what was asked for is cached, the
// tree filter lifts the children of elements outside the control view), an element that is gone answers
// UIA_E_ELEMENTNOTAVAILABLE to every live call, and any call can be made to fail. Every object is counted, and
// so is every call into one, for leak checks and call counts. A test double, never a product path.
// Windows only.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tinkerly::plat::scripted {

struct Node;
using NodeRef = std::shared_ptr<Node>;

struct Fault {
  HRESULT hr = E_FAIL;
  std::string description;  // left as the error information when not empty
};

struct Node {
  std::vector<std::int32_t> runtime_id;
  std::int32_t control_type = 50033;  // pane
  std::string name, automation_id, help_text, aria_role, class_name;
  bool enabled = true, password = false, focusable = false, control_view = true, modal = false;
  std::int32_t hwnd = 0, pid = 0;
  std::weak_ptr<Node> labeled_by;
  std::vector<NodeRef> children;
  bool alive = true;  // false: gone, every live call answers UIA_E_ELEMENTNOTAVAILABLE

  // Control patterns: present when set.
  bool invoke = false;
  std::optional<int> toggle;
  std::optional<std::string> value;
  bool value_read_only = false;
  std::optional<double> range;
  double minimum = 0, maximum = 100, small_change = 1, large_change = 10;
  bool range_read_only = false;
  std::optional<bool> selected;  // selection item
  std::optional<int> expand;
  bool scroll_item = false;
  bool selection = false;  // its selected children are the selection

  // What was done to it.
  int invoked = 0, scrolled = 0, focused = 0;

  std::map<std::string, Fault> faults;  // by method name

  // Cached property values given as they are, in place of the node's own: VT_R8, a BSTR of raw UTF-16, and
  // the VT_UNKNOWN that stands for a property the element does not support.
  std::map<int, double> numbers;
  std::map<int, std::u16string> wide_texts;
  std::set<int> not_supported;
};

// Builds a node: control type, name, then further settings.
NodeRef make_node(std::int32_t control_type, std::string name, const std::function<void(Node&)>& more = {});

struct State {
  NodeRef root = make_node(50033, "Desktop");
  std::optional<Fault> create_fault;  // the class factory fails
  std::map<std::string, Fault> faults;  // by method name, for every object
  // Run once, with the state locked, just before the next call of that method.
  std::map<std::string, std::function<void(State&)>> before;

  std::map<std::string, long> calls;  // by method name, AddRef and Release not included

  // Where automation objects were made, and calls made on another thread than the one that made the
  // automation object they came from ("method on thread N, made on M").
  struct Creation {
    DWORD thread = 0;
    bool multithreaded_apartment = false;
  };
  std::vector<Creation> creations;
  std::vector<std::string> wrong_thread;
};

class ScriptedUia {
 public:
  // Registers the class for this process. The calling thread must be in the multi-threaded apartment.
  ScriptedUia();
  ~ScriptedUia();
  ScriptedUia(const ScriptedUia&) = delete;
  ScriptedUia& operator=(const ScriptedUia&) = delete;

  bool registered() const { return cookie_ != 0; }
  void edit(const std::function<void(State&)>& change);
  template <class T>
  T read(const std::function<T(const State&)>& look) {
    std::lock_guard lock(shared_->mutex);
    return look(shared_->state);
  }
  long live_objects() const;  // automation objects alive now, the class factory not counted
  long total_calls();         // every call, AddRef and Release included
  void reset_counts();

  struct Shared {
    // Recursive: a call may release objects, whose destructors release others.
    std::recursive_mutex mutex;
    State state;
    std::atomic<long> live{0}, add_refs{0}, releases{0};
  };

 private:
  std::shared_ptr<Shared> shared_;
  IClassFactory* factory_ = nullptr;
  DWORD cookie_ = 0;
};

// Closes a top-level window of the tree: it leaves the desktop and every element of it is gone.
void close_window(State& state, const NodeRef& window);

}  // namespace tinkerly::plat::scripted
