// The scripted UI Automation: the automation object, conditions, cache requests, elements and their arrays,
// and the class factory it is registered by.
#include "platform/automation/testing/scripted_uia.hpp"

#include <variant>

#include "platform/automation/testing/scripted_object.hpp"

namespace tinkerly::plat::scripted {
namespace detail {
namespace {

// ---- Conditions and cache requests

class ConditionObj final : public Object<NotImplementedCondition, uia::IUIAutomationCondition> {
 public:
  // `prop_` and `value_` matter only for Property; the other kinds leave them at 0.
  enum class Kind { True, ControlView, Property };
  ConditionObj(Context c, Kind kind, int prop = 0, std::int32_t value = 0)
      : Object(std::move(c)), kind_(kind), prop_(prop), value_(value) {}
  bool matches(const Node& n) const {
    switch (kind_) {
      case Kind::True: return true;
      case Kind::ControlView: return n.control_view;
      // Only property 30003 can be compared. A condition on another id can be created but matches
      // no node, so a search with it comes back empty.
      case Kind::Property: return prop_ == 30003 && n.control_type == value_;
    }
    return false;
  }

 private:
  Kind kind_;
  int prop_;
  std::int32_t value_;
};

// Gives null both for a null pointer and for a condition that is not one of this double's own, so
// callers need a single check for the two.
const ConditionObj* condition_of(uia::IUIAutomationCondition* c) { return dynamic_cast<const ConditionObj*>(c); }

// The defaults ask for the element alone, with no properties, no patterns and no filter. It is a
// plain copyable value, so build can narrow a copy for the next level without touching the
// request.
struct RequestSpec {
  std::vector<int> props, patterns;
  int scope = uia::TreeScope_Element;
  com::Ptr<uia::IUIAutomationCondition> filter;
};

// Collects what to cache, and build reads it when an element is made. Caches already built do not
// change when the request is altered later.
class CacheRequestObj final : public Object<NotImplementedCacheRequest, uia::IUIAutomationCacheRequest> {
 public:
  using Object::Object;
  HRESULT STDMETHODCALLTYPE AddProperty(uia::PROPERTYID id) override {
    auto call = enter(c_, "AddProperty");
    if (FAILED(call.hr)) return call.hr;
    // The id is not checked, and asking twice does no harm because build puts the ids into a set.
    spec_.props.push_back(id);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddPattern(uia::PATTERNID id) override {
    auto call = enter(c_, "AddPattern");
    if (FAILED(call.hr)) return call.hr;
    spec_.patterns.push_back(id);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_TreeScope(uia::TreeScope scope) override {
    auto call = enter(c_, "put_TreeScope");
    if (FAILED(call.hr)) return call.hr;
    // The last call wins. The scope is a set of bits, which build tests one by one.
    spec_.scope = scope;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_TreeFilter(uia::IUIAutomationCondition* filter) override {
    auto call = enter(c_, "put_TreeFilter");
    if (FAILED(call.hr)) return call.hr;
    // Refused here so that cache_children can rely on the cast of a stored filter. A null filter
    // is refused as well, so a filter once set can be replaced but not removed.
    if (!condition_of(filter)) return E_INVALIDARG;
    // The caller keeps its own reference, so the stored pointer needs one more to hold on to.
    filter->AddRef();
    spec_.filter = com::Ptr<uia::IUIAutomationCondition>::adopt(filter);
    return S_OK;
  }
  // The reference is valid only as long as the request lives; build copies what it keeps.
  const RequestSpec& spec() const { return spec_; }

 private:
  RequestSpec spec_;
};

const CacheRequestObj* request_of(uia::IUIAutomationCacheRequest* r) {
  return dynamic_cast<const CacheRequestObj*>(r);
}

// ---- Elements

using Value = std::variant<std::monostate, bool, std::int32_t, double, std::string, std::vector<std::int32_t>>;

// The C++ type returned here decides the VARIANT type in to_variant, so a flag must stay a bool
// and a number an int32. An id not listed gives monostate, which ends up as VT_EMPTY.
Value property(const Node& n, int id) {
  switch (id) {
    case 30000: return n.runtime_id;
    case 30002: return n.pid;
    case 30003: return n.control_type;
    case 30005: return n.name;
    case 30009: return n.focusable;
    case 30010: return n.enabled;
    case 30011: return n.automation_id;
    case 30012: return n.class_name;
    case 30013: return n.help_text;
    case 30019: return n.password;
    case 30020: return n.hwnd;
    case 30046: return n.value_read_only;
    case 30048: return n.range_read_only;
    // A node without an expand state still answers, with 3. has_pattern is what tells whether the
    // pattern exists.
    case 30070: return static_cast<std::int32_t>(n.expand.value_or(3));
    case 30077: return n.modal;
    case 30079: return n.selected.value_or(false);
    case 30086: return static_cast<std::int32_t>(n.toggle.value_or(0));
    case 30101: return n.aria_role;
    default: return std::monostate{};
  }
}

// Presence of an optional state is presence of the pattern, so setting `toggle` on a node is
// enough to give it that pattern. The patterns without a state of their own here use plain flags.
bool has_pattern(const Node& n, int id) {
  switch (id) {
    case 10000: return n.invoke;
    case 10001: return n.selection;
    case 10002: return n.value.has_value();
    case 10003: return n.range.has_value();
    case 10005: return n.expand.has_value();
    case 10010: return n.selected.has_value();
    case 10015: return n.toggle.has_value();
    case 10017: return n.scroll_item;
    default: return false;
  }
}

// The caller owns what the VARIANT receives and has to clear it. For monostate no branch runs, and
// the VT_EMPTY set by VariantInit remains.
void to_variant(const Value& value, VARIANT* out) {
  ::VariantInit(out);
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          out->vt = VT_BOOL;
          // VARIANT_TRUE is -1, not 1, so the bool cannot be assigned directly.
          out->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          out->vt = VT_I4;
          out->lVal = v;
        } else if constexpr (std::is_same_v<T, double>) {
          out->vt = VT_R8;
          out->dblVal = v;
        } else if constexpr (std::is_same_v<T, std::string>) {
          std::wstring wide = com::to_wide(v);
          out->vt = VT_BSTR;
          // The explicit length keeps embedded null characters, which SysAllocString would cut
          // off.
          out->bstrVal = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
          // A one-dimensional array with lower bound 0: a runtime id of {42, 7} gets the indexes 0
          // and 1. The VARIANT takes ownership of the array.
          SAFEARRAY* a = ::SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(v.size()));
          void* data = nullptr;
          if (a && SUCCEEDED(::SafeArrayAccessData(a, &data))) {
            std::copy(v.begin(), v.end(), static_cast<LONG*>(data));
            ::SafeArrayUnaccessData(a);
          }
          out->vt = VT_ARRAY | VT_I4;
          out->parray = a;
        }
      },
      value);
}

// Declared ahead because build and cache_children call each other, one level of the tree at a
// time.
com::Ptr<uia::IUIAutomationElement> build(const Context& c, const NodeRef& node, const RequestSpec& spec);

// The children a cache holds: those that pass the filter; an element that does not pass gives its own place
// to its children.
void cache_children(const Context& c, const Node& node, const RequestSpec& spec,
                    std::vector<com::Ptr<uia::IUIAutomationElement>>& out) {
  // Looked up once per level. No filter means that every living child passes.
  const ConditionObj* filter = spec.filter ? condition_of(spec.filter.get()) : nullptr;
  for (const auto& child : node.children) {
    // A dead child is dropped together with all that is below it, unlike one that merely fails the
    // filter.
    if (!child->alive) continue;
    if (!filter || filter->matches(*child)) {
      out.push_back(build(c, child, spec));
    } else {
      // For children A, G, B where G fails and holds G1 and G2 that pass, the result is A, G1, G2,
      // B. The position in the list is kept because `out` is shared by the recursion.
      cache_children(c, *child, spec, out);
    }
  }
}

// The starting node is not tested against the filter, which applies only to what lies below it.
// Callers hold the lock, so the copy and the child list show the same moment.
com::Ptr<uia::IUIAutomationElement> build(const Context& c, const NodeRef& node, const RequestSpec& spec) {
  auto cache = std::make_shared<Cache>();
  cache->snapshot = *node;
  // The copy would otherwise share the live child nodes. Cached children are kept apart, as
  // elements with caches of their own.
  cache->snapshot.children.clear();
  cache->props.insert(spec.props.begin(), spec.props.end());
  cache->patterns.insert(spec.patterns.begin(), spec.patterns.end());
  // Children and descendants are cached below the element the request starts from; a subtree request keeps
  // its scope for every level, a children request stops after one.
  if (spec.scope & (uia::TreeScope_Children | uia::TreeScope_Descendants)) {
    // Set even when no child is found, so that GetCachedChildren can tell "asked for, but none"
    // from "not asked for".
    cache->children_cached = true;
    RequestSpec below = spec;
    // With a scope of Element and Children, each child is built with Element only and so has no
    // cached children itself. A scope that includes Descendants passes down unchanged.
    if (!(spec.scope & uia::TreeScope_Descendants)) below.scope = uia::TreeScope_Element;
    cache_children(c, *node, below, cache->children);
  }
  com::Ptr<uia::IUIAutomationElement> out;
  // The cache becomes const here and is not modified again, so the element can share it freely.
  element(c, node, std::move(cache), out.put());
  return out;
}

// Holds a reference to each item, so the elements live at least as long as the array. The list is
// fixed at creation and does not follow later changes to the tree.
class ArrayObj final : public Object<NotImplementedElementArray, uia::IUIAutomationElementArray> {
 public:
  ArrayObj(Context c, std::vector<com::Ptr<uia::IUIAutomationElement>> items)
      : Object(std::move(c)), items_(std::move(items)) {}
  HRESULT STDMETHODCALLTYPE get_Length(int* out) override {
    auto call = enter(c_, "get_Length");
    if (FAILED(call.hr)) return call.hr;
    *out = static_cast<int>(items_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetElement(int index, uia::IUIAutomationElement** out) override {
    auto call = enter(c_, "GetElement");
    if (FAILED(call.hr)) return call.hr;
    // With three items, the indexes 0 to 2 are valid; -1 and 3 give E_INVALIDARG and leave `out`
    // unwritten.
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return E_INVALIDARG;
    *out = items_[static_cast<std::size_t>(index)].get();
    (*out)->AddRef();
    return S_OK;
  }

 private:
  std::vector<com::Ptr<uia::IUIAutomationElement>> items_;
};

// Joins a live node to an optional, unchanging cache. Current reads, searches and actions go
// through live and fail once the node is gone; cached reads go straight to enter and keep working.
// Two elements for the same node can hold different caches.
class ElementObj final : public Object<NotImplementedElement, uia::IUIAutomationElement> {
 public:
  ElementObj(Context c, NodeRef node, CacheRef cache) : Object(std::move(c)), node_(std::move(node)), cache_(cache) {}

  HRESULT STDMETHODCALLTYPE FindAllBuildCache(uia::TreeScope scope, uia::IUIAutomationCondition* condition,
                                              uia::IUIAutomationCacheRequest* request,
                                              uia::IUIAutomationElementArray** out) override {
    auto call = live("FindAllBuildCache");
    if (FAILED(call.hr)) return call.hr;
    const ConditionObj* cond = condition_of(condition);
    const CacheRequestObj* req = request_of(request);
    // Tested after live, so a scripted failure or a gone node is reported ahead of bad arguments.
    if (!cond || !req || !out) return E_INVALIDARG;
    std::vector<com::Ptr<uia::IUIAutomationElement>> found;
    // The lock held by `call` covers the whole walk, so the tree cannot change on another thread
    // between matching and caching. No match gives an empty array.
    find(*node_, scope, *cond, req->spec(), found, false);
    return element_array(c_, std::move(found), out);
  }
  HRESULT STDMETHODCALLTYPE FindFirstBuildCache(uia::TreeScope scope, uia::IUIAutomationCondition* condition,
                                                uia::IUIAutomationCacheRequest* request,
                                                uia::IUIAutomationElement** out) override {
    auto call = live("FindFirstBuildCache");
    if (FAILED(call.hr)) return call.hr;
    const ConditionObj* cond = condition_of(condition);
    const CacheRequestObj* req = request_of(request);
    if (!cond || !req || !out) return E_INVALIDARG;
    std::vector<com::Ptr<uia::IUIAutomationElement>> found;
    // The final `true` stops the walk at the first match, so `found` holds one element at most and
    // no cache is built for the others.
    find(*node_, scope, *cond, req->spec(), found, true);
    *out = nullptr;
    // No match is a success with a null result. A match needs a reference of its own, because
    // `found` releases the one it holds on return.
    if (!found.empty()) {
      *out = found.front().get();
      (*out)->AddRef();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE BuildUpdatedCache(uia::IUIAutomationCacheRequest* request,
                                              uia::IUIAutomationElement** out) override {
    auto call = live("BuildUpdatedCache");
    if (FAILED(call.hr)) return call.hr;
    const CacheRequestObj* req = request_of(request);
    if (!req || !out) return E_INVALIDARG;
    // Makes a new element for the same node. This element keeps its old cache, so both states can
    // be compared.
    auto updated = build(c_, node_, req->spec());
    *out = updated.get();
    (*out)->AddRef();  // `updated` releases its own reference
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCachedPropertyValue(uia::PROPERTYID id, VARIANT* out) override {
    auto call = enter(c_, "GetCachedPropertyValue", node_.get());
    if (FAILED(call.hr)) return call.hr;
    // A property that was not in the request is an error even if the node has a value for it. An
    // element without a cache fails the same way for every id.
    if (!cache_ || !cache_->props.contains(id)) return E_INVALIDARG;
    const Node& snap = cache_->snapshot;
    ::VariantInit(out);
    // Scripted values come before the plain fields: first a number, then a wide text, then "not
    // supported", and property only when none of them names the id.
    if (auto it = snap.numbers.find(id); it != snap.numbers.end()) {
      out->vt = VT_R8;
      out->dblVal = it->second;
    } else if (auto text = snap.wide_texts.find(id); text != snap.wide_texts.end()) {
      out->vt = VT_BSTR;
      // The units are passed on without conversion, so a test can supply text that to_wide would
      // not produce from UTF-8.
      out->bstrVal = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text->second.data()),
                                         static_cast<UINT>(text->second.size()));
    } else if (snap.not_supported.contains(id)) {
      out->vt = VT_UNKNOWN;
      // The VARIANT takes the new object's first reference, so clearing it releases the object. A
      // leaked VARIANT shows up in live_objects.
      out->punkVal = new ConditionObj(c_, ConditionObj::Kind::True);  // counted like every object here
    } else {
      to_variant(property(snap, id), out);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCachedPatternAs(uia::PATTERNID id, REFIID riid, void** out) override {
    auto call = enter(c_, "GetCachedPatternAs", node_.get());
    if (FAILED(call.hr)) return call.hr;
    *out = nullptr;
    // Not having asked for the pattern is an error; having asked for one that the node lacked is a
    // success with a null result.
    if (!cache_ || !cache_->patterns.contains(id)) return E_INVALIDARG;
    if (!has_pattern(cache_->snapshot, id)) return S_OK;
    // The pattern gets the live node next to the cached copy, so an action on a cached pattern
    // still reaches the node.
    return make_pattern(c_, node_, cache_->snapshot, id, riid, out);
  }
  HRESULT STDMETHODCALLTYPE GetCachedChildren(uia::IUIAutomationElementArray** out) override {
    auto call = enter(c_, "GetCachedChildren", node_.get());
    if (FAILED(call.hr)) return call.hr;
    *out = nullptr;
    if (!cache_ || !cache_->children_cached) return E_INVALIDARG;
    // An empty list is reported as S_OK with a null pointer, so callers must check the pointer and
    // not only the result.
    if (cache_->children.empty()) return S_OK;
    // Passes a copy of the list, since the cache is const and may serve further calls.
    return element_array(c_, cache_->children, out);
  }
  HRESULT STDMETHODCALLTYPE get_CurrentLabeledBy(uia::IUIAutomationElement** out) override {
    auto call = live("get_CurrentLabeledBy");
    if (FAILED(call.hr)) return call.hr;
    *out = nullptr;
    // The link is weak, so a label that has been destroyed gives null with S_OK. A label that was
    // only closed still gives an element, whose live calls then fail.
    if (auto label = node_->labeled_by.lock()) return element(c_, label, nullptr, out);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CurrentName(BSTR* out) override {
    auto call = live("get_CurrentName");
    if (FAILED(call.hr)) return call.hr;
    *out = bstr(node_->name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CurrentIsPassword(BOOL* out) override {
    auto call = live("get_CurrentIsPassword");
    if (FAILED(call.hr)) return call.hr;
    *out = node_->password;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(uia::PATTERNID id, REFIID riid, void** out) override {
    auto call = live("GetCurrentPatternAs");
    if (FAILED(call.hr)) return call.hr;
    *out = nullptr;
    if (!has_pattern(*node_, id)) return S_OK;
    // The copy is taken now, so cached reads on this pattern show the node as it was at this call,
    // whatever the element's own cache says.
    Node snapshot = *node_;
    snapshot.children.clear();
    return make_pattern(c_, node_, snapshot, id, riid, out);
  }
  HRESULT STDMETHODCALLTYPE SetFocus() override {
    auto call = live("SetFocus");
    if (FAILED(call.hr)) return call.hr;
    // Only counts; no other node loses or gains focus.
    ++node_->focused;
    return S_OK;
  }

 private:
  Call live(const char* method) {
    Call call = enter(c_, method, node_.get());
    // Comes after enter so that a hook which closes the node takes effect in this very call.
    if (SUCCEEDED(call.hr) && !node_->alive) call.hr = element_not_available;
    return call;
  }
  // Walks depth first, a parent ahead of its children. The starting node is not tested, and the
  // request's filter plays no part in what is found, only in the children cached below each match.
  void find(const Node& from, uia::TreeScope scope, const ConditionObj& cond, const RequestSpec& spec,
            std::vector<com::Ptr<uia::IUIAutomationElement>>& found, bool first) {
    for (const auto& child : from.children) {
      // Also ends the recursion below a match, since `found` is shared by all levels.
      if (first && !found.empty()) return;
      if (!child->alive) continue;
      if (cond.matches(*child)) found.push_back(build(c_, child, spec));
      // Descends whether or not the child matched. For a window holding a pane with button 1,
      // followed by button 2, a search for buttons finds both with Descendants, but only button 2
      // with Children.
      if (scope & uia::TreeScope_Descendants) find(*child, scope, cond, spec, found, first);
    }
  }

  NodeRef node_;
  CacheRef cache_;
};

}  // namespace

// The new object's first reference goes to the caller, so no AddRef is needed. A null `cache` is
// allowed.
HRESULT element(const Context& c, const NodeRef& node, CacheRef cache, uia::IUIAutomationElement** out) {
  return give(new ElementObj(c, node, std::move(cache)), out);
}

HRESULT element_array(const Context& c, std::vector<com::Ptr<uia::IUIAutomationElement>> items,
                      uia::IUIAutomationElementArray** out) {
  return give(new ArrayObj(c, std::move(items)), out);
}

namespace {

// Its context carries the creating thread and is copied into every object made from it, directly
// or through elements, so enter can record a call from another thread on any of them.
class AutomationObj final : public Object<NotImplementedAutomation, uia::IUIAutomation> {
 public:
  using Object::Object;
  HRESULT STDMETHODCALLTYPE GetRootElement(uia::IUIAutomationElement** out) override {
    auto call = enter(c_, "GetRootElement");
    if (FAILED(call.hr)) return call.hr;
    // The root comes without a cache, so its cached reads fail until BuildUpdatedCache is used.
    return element(c_, c_.shared->state.root, nullptr, out);
  }
  HRESULT STDMETHODCALLTYPE CreateTrueCondition(uia::IUIAutomationCondition** out) override {
    auto call = enter(c_, "CreateTrueCondition");
    if (FAILED(call.hr)) return call.hr;
    return give(new ConditionObj(c_, ConditionObj::Kind::True), out);
  }
  HRESULT STDMETHODCALLTYPE get_ControlViewCondition(uia::IUIAutomationCondition** out) override {
    auto call = enter(c_, "get_ControlViewCondition");
    if (FAILED(call.hr)) return call.hr;
    return give(new ConditionObj(c_, ConditionObj::Kind::ControlView), out);
  }
  HRESULT STDMETHODCALLTYPE CreatePropertyCondition(uia::PROPERTYID id, VARIANT value,
                                                    uia::IUIAutomationCondition** out) override {
    auto call = enter(c_, "CreatePropertyCondition");
    if (FAILED(call.hr)) return call.hr;
    // The condition stores a 32-bit integer, so other types are refused up front. The id is not
    // checked here; see matches.
    if (value.vt != VT_I4) return E_INVALIDARG;
    return give(new ConditionObj(c_, ConditionObj::Kind::Property, id, value.lVal), out);
  }
  HRESULT STDMETHODCALLTYPE CreateCacheRequest(uia::IUIAutomationCacheRequest** out) override {
    auto call = enter(c_, "CreateCacheRequest");
    if (FAILED(call.hr)) return call.hr;
    return give(new CacheRequestObj(c_), out);
  }
};

// Does not derive from Object, so it is left out of the live object count and of the AddRef and
// Release totals.
class Factory final : public IClassFactory {
 public:
  explicit Factory(Context c) : c_(std::move(c)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    *out = nullptr;
    // These objects forward no calls to an outer object, so aggregation is refused, before the
    // call is counted.
    if (outer) return CLASS_E_NOAGGREGATION;
    {
      // The failure to return is taken from create_fault, which is read after enter so that a hook
      // can still set it. The block ends the lock before COM is asked about the apartment.
      auto call = enter(c_, "CoCreateInstance");
      if (const auto& fault = c_.shared->state.create_fault) {
        if (!fault->description.empty()) leave_error_info(fault->description);
        return fault->hr;
      }
    }
    APTTYPE type = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    // If the apartment cannot be determined, it is recorded as not MTA.
    const bool mta = SUCCEEDED(::CoGetApartmentType(&type, &qualifier)) && type == APTTYPE_MTA;
    {
      std::lock_guard lock(c_.shared->mutex);
      // Reached only without a create_fault, so refused creations are counted as calls but not
      // listed here.
      c_.shared->state.creations.push_back({::GetCurrentThreadId(), mta});
    }
    // The calling thread becomes the owner that later calls are compared with.
    auto* automation = new AutomationObj(Context{c_.shared, ::GetCurrentThreadId()});
    HRESULT hr = automation->QueryInterface(riid, out);
    // Drops the reference from construction. After a successful QueryInterface the caller's
    // reference remains, 1 + 1 - 1 = 1; after a failed one the object is deleted here.
    automation->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  Context c_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace
}  // namespace detail

using namespace detail;

NodeRef make_node(std::int32_t control_type, std::string name, const std::function<void(Node&)>& more) {
  auto n = std::make_shared<Node>();
  n->control_type = control_type;
  n->name = std::move(name);
  // Runs last, so it can override the type and name given above. An empty function is skipped,
  // since calling it would throw.
  if (more) more(*n);
  return n;
}

// Takes no lock itself: a hook or a change passed to edit already runs with the mutex held.
void close_window(State& state, const NodeRef& window) {
  std::erase(state.root->children, window);
  // A named std::function is used because the lambda has to call itself. It marks the whole
  // subtree, so elements a client still holds report that they are gone.
  std::function<void(Node&)> gone = [&](Node& n) {
    n.alive = false;
    for (auto& c : n.children) gone(*c);
  };
  gone(*window);
}

ScriptedUia::ScriptedUia() : shared_(std::make_shared<Shared>()) {
  // The context has owner 0, which turns off the thread check for the factory: COM may call it
  // from whichever thread creates the object.
  factory_ = new Factory(Context{shared_});
  DWORD cookie = 0;
  // Once registered, CoCreateInstance for this class in this process reaches the factory. COM must
  // already be initialised on the calling thread.
  if (SUCCEEDED(::CoRegisterClassObject(uia::CLSID_CUIAutomation, factory_, CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie))) {
    cookie_ = cookie;
  }
}

ScriptedUia::~ScriptedUia() {
  // Revoked first, so COM lets go of its reference before ours. Without a cookie the registration
  // failed and there is nothing to revoke.
  if (cookie_) ::CoRevokeClassObject(cookie_);
  // Objects still held by a client stay usable, because each one keeps the shared state alive.
  factory_->Release();
}

// Waits for a running call to finish, then keeps new ones out until `change` returns.
void ScriptedUia::edit(const std::function<void(State&)>& change) {
  std::lock_guard lock(shared_->mutex);
  change(shared_->state);
}

// Zero means every object handed out has been released, which makes leaks visible to a test.
long ScriptedUia::live_objects() const { return shared_->live; }

long ScriptedUia::total_calls() {
  std::lock_guard lock(shared_->mutex);
  // AddRef and Release skip enter and are kept in counters of their own, so they are added to the
  // calls counted by name.
  long n = shared_->add_refs + shared_->releases;
  for (const auto& [name, count] : shared_->state.calls) n += count;
  return n;
}

// Clears the counters only. Live objects, recorded creations, wrong-thread entries and the counts
// on nodes stay.
void ScriptedUia::reset_counts() {
  std::lock_guard lock(shared_->mutex);
  shared_->state.calls.clear();
  shared_->add_refs = 0;
  shared_->releases = 0;
}

}  // namespace tinkerly::plat::scripted
