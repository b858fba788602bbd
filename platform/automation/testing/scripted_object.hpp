#pragma once
// The parts every object of the scripted UI Automation shares: the state they hold, the entry of every call
// (lock, count, scripted hook, scripted failure) and reference counting. Internal to the double.

#include <windows.h>
// After windows.h.
#include <oleauto.h>

#include <set>
#include <string>
#include <vector>

#include "platform/automation/com_win.hpp"
#include "platform/automation/testing/not_implemented.hpp"
#include "platform/automation/testing/scripted_uia.hpp"

namespace tinkerly::plat::scripted::detail {

using Shared = ScriptedUia::Shared;
using SharedRef = std::shared_ptr<Shared>;

constexpr HRESULT element_not_available = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT invalid_operation = static_cast<HRESULT>(0x80131509u);

inline void leave_error_info(const std::string& description) {
  com::Ptr<ICreateErrorInfo> create;
  if (FAILED(::CreateErrorInfo(create.put()))) return;
  std::wstring wide = com::to_wide(description);
  create->SetDescription(wide.data());
  com::Ptr<IErrorInfo> info;
  if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, info.put_void()))) ::SetErrorInfo(0, info.get());
}

// One call into the double: the state stays locked for the call; `hr` is a scripted failure, else S_OK.
struct Call {
  std::unique_lock<std::recursive_mutex> lock;
  HRESULT hr = S_OK;
};

// Every object holds the shared state.
struct Context {
  SharedRef shared;
  DWORD owner = 0;  // the thread that made the automation object; 0 for the class factory
};

inline Call enter(const Context& c, const char* method, const Node* node = nullptr) {
  Call call{std::unique_lock(c.shared->mutex)};
  State& s = c.shared->state;
  ++s.calls[method];
  if (c.owner != 0 && ::GetCurrentThreadId() != c.owner) {
    s.wrong_thread.push_back(std::string(method) + " on thread " + std::to_string(::GetCurrentThreadId()) +
                             ", made on " + std::to_string(c.owner));
  }
  if (auto it = s.before.find(method); it != s.before.end()) {
    auto hook = std::move(it->second);
    s.before.erase(it);
    hook(s);
  }
  const Fault* fault = nullptr;
  if (auto it = s.faults.find(method); it != s.faults.end()) fault = &it->second;
  if (node) {
    if (auto it = node->faults.find(method); it != node->faults.end()) fault = &it->second;
  }
  if (fault) {
    if (!fault->description.empty()) leave_error_info(fault->description);
    call.hr = fault->hr;
  }
  return call;
}

template <class Base, class Iface>
class Object : public Base {
 public:
  explicit Object(Context c) : c_(std::move(c)) { ++c_.shared->live; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { --c_.shared->live; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    auto call = enter(c_, "QueryInterface");
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, Iface::iid)) {
      *out = static_cast<Iface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    ++c_.shared->add_refs;
    return ++refs_;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    ++c_.shared->releases;
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  Context c_;

 private:
  std::atomic<ULONG> refs_{1};
};

// Hands a new object (holding its first reference) to an out-parameter.
template <class I, class T>
HRESULT give(T* object, I** out) {
  *out = object;
  return S_OK;
}

inline BSTR bstr(const std::string& text) {
  std::wstring wide = com::to_wide(text);
  return ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// Elements and element arrays, for the patterns that hand them out.
// What an element got when its cache was built: a copy of the node then, and what was asked for.
struct Cache {
  Node snapshot;
  std::set<int> props, patterns;
  bool children_cached = false;
  std::vector<com::Ptr<uia::IUIAutomationElement>> children;
};
using CacheRef = std::shared_ptr<const Cache>;
HRESULT element(const Context& c, const NodeRef& node, CacheRef cache, uia::IUIAutomationElement** out);
HRESULT element_array(const Context& c, std::vector<com::Ptr<uia::IUIAutomationElement>> items,
                      uia::IUIAutomationElementArray** out);

// A pattern object of the pattern `id` for the node, asked for as `riid`; `snapshot` answers its cached reads.
HRESULT make_pattern(const Context& c, const NodeRef& node, const Node& snapshot, int id, REFIID riid, void** out);

}  // namespace tinkerly::plat::scripted::detail
