// The control patterns of the scripted UI Automation. Cached reads come from the snapshot taken when the
// element's cache was built, current reads and actions from the live node.
#include "platform/automation/testing/scripted_object.hpp"

namespace tinkerly::plat::scripted::detail {
namespace {

// Serves each supported control pattern as a COM object that pairs a live node with a copy of that
// node fixed at creation. make_pattern picks the class by id and hands out the object with its
// first reference. The methods then enter through live or cached, which lock the shared state,
// count the call and apply scripted faults, and they return early on a failure. Actions change the
// live node, so later current reads see them, while the copy stays as it was: after SetValue turns
// "a" into "b", get_CachedValue on the same object still gives "a".
template <class Base, class Iface>
class PatternObj : public Object<Base, Iface> {
 public:
  PatternObj(Context c, NodeRef node, Node snapshot)
      : Object<Base, Iface>(std::move(c)), node_(std::move(node)), snap_(std::move(snapshot)) {}

 protected:
  // A live call: the scripted fault, or gone, or S_OK.
  Call live(const char* method) {
    // `this->` is needed because c_ sits in a base that depends on the template parameters.
    // Passing the node lets a fault scripted on it replace the one scripted for the method in
    // general.
    Call call = enter(this->c_, method, node_.get());
    // Checked after enter, because a hook run there may close the node, and this same call must
    // then report it gone. A scripted failure keeps its own code.
    if (SUCCEEDED(call.hr) && !node_->alive) call.hr = element_not_available;
    return call;
  }
  // There is no alive check, so a cached read still answers after the node is gone. Scripted
  // faults apply all the same.
  Call cached(const char* method) { return enter(this->c_, method, node_.get()); }
  NodeRef node_;
  Node snap_;
};

class InvokeObj final : public PatternObj<NotImplementedInvokePattern, uia::IUIAutomationInvokePattern> {
 public:
  using PatternObj::PatternObj;
  HRESULT STDMETHODCALLTYPE Invoke() override {
    auto call = live("Invoke");
    if (FAILED(call.hr)) return call.hr;
    // The count is the only effect. Anything a press should cause has to be scripted as a hook for
    // "Invoke", which runs before the count goes up.
    ++node_->invoked;
    return S_OK;
  }
};

class ToggleObj final : public PatternObj<NotImplementedTogglePattern, uia::IUIAutomationTogglePattern> {
 public:
  using PatternObj::PatternObj;
  HRESULT STDMETHODCALLTYPE Toggle() override {
    auto call = live("Toggle");
    if (FAILED(call.hr)) return call.hr;
    // Only 1 turns into 0, everything else into 1: 0 gives 1, 1 gives 0, 2 gives 1, and an empty
    // state counts as 0 and gives 1.
    node_->toggle = node_->toggle.value_or(0) == 1 ? 0 : 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CurrentToggleState(uia::ToggleState* out) override {
    auto call = live("get_CurrentToggleState");
    if (FAILED(call.hr)) return call.hr;
    *out = static_cast<uia::ToggleState>(node_->toggle.value_or(0));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CachedToggleState(uia::ToggleState* out) override {
    auto call = cached("get_CachedToggleState");
    if (FAILED(call.hr)) return call.hr;
    *out = static_cast<uia::ToggleState>(snap_.toggle.value_or(0));
    return S_OK;
  }
};

class ValueObj final : public PatternObj<NotImplementedValuePattern, uia::IUIAutomationValuePattern> {
 public:
  using PatternObj::PatternObj;
  HRESULT STDMETHODCALLTYPE SetValue(BSTR value) override {
    // The prefix keeps this method apart from RangeValue.SetValue, since counts, hooks and faults
    // are keyed by the name alone.
    auto call = live("Value.SetValue");
    if (FAILED(call.hr)) return call.hr;
    if (node_->value_read_only) return E_ACCESSDENIED;
    // A null BSTR stands for an empty string, hence the check before the conversion. The length
    // comes from the BSTR itself, not from a search for a terminator.
    node_->value = value ? com::to_utf8(value, ::SysStringLen(value)) : std::string();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CurrentValue(BSTR* out) override {
    auto call = live("Value.get_CurrentValue");
    if (FAILED(call.hr)) return call.hr;
    *out = bstr(node_->value.value_or(""));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CurrentIsReadOnly(BOOL* out) override {
    auto call = live("Value.get_CurrentIsReadOnly");
    if (FAILED(call.hr)) return call.hr;
    *out = node_->value_read_only;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CachedValue(BSTR* out) override {
    auto call = cached("Value.get_CachedValue");
    if (FAILED(call.hr)) return call.hr;
    *out = bstr(snap_.value.value_or(""));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CachedIsReadOnly(BOOL* out) override {
    auto call = cached("Value.get_CachedIsReadOnly");
    if (FAILED(call.hr)) return call.hr;
    *out = snap_.value_read_only;
    return S_OK;
  }
};

class RangeObj final : public PatternObj<NotImplementedRangeValuePattern, uia::IUIAutomationRangeValuePattern> {
 public:
  using PatternObj::PatternObj;
  HRESULT STDMETHODCALLTYPE SetValue(double value) override {
    auto call = live("RangeValue.SetValue");
    if (FAILED(call.hr)) return call.hr;
    if (node_->range_read_only) return E_ACCESSDENIED;
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // With limits 0 and 100, the value 100 is accepted and 100.5 is not; a refused value leaves
    // the old one in place.
    if (!(value >= node_->minimum && value <= node_->maximum)) return E_INVALIDARG;
    node_->range = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CurrentValue(double* out) override { return current(out, *node_->range); }
  HRESULT STDMETHODCALLTYPE get_CurrentMinimum(double* out) override { return current(out, node_->minimum); }
  HRESULT STDMETHODCALLTYPE get_CurrentMaximum(double* out) override { return current(out, node_->maximum); }
  HRESULT STDMETHODCALLTYPE get_CurrentSmallChange(double* out) override { return current(out, node_->small_change); }
  HRESULT STDMETHODCALLTYPE get_CurrentLargeChange(double* out) override { return current(out, node_->large_change); }
  HRESULT STDMETHODCALLTYPE get_CurrentIsReadOnly(BOOL* out) override {
    auto call = live("RangeValue.get_CurrentIsReadOnly");
    if (FAILED(call.hr)) return call.hr;
    *out = node_->range_read_only;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CachedIsReadOnly(BOOL* out) override {
    auto call = cached("RangeValue.get_CachedIsReadOnly");
    if (FAILED(call.hr)) return call.hr;
    *out = snap_.range_read_only;
    return S_OK;
  }

 private:
  // Shared by the five numeric reads, so a fault on "RangeValue.get_Current" hits all of them and
  // their calls count as one method. `field` is a reference so that the number is read after live
  // has taken the lock and run any hook.
  HRESULT current(double* out, const double& field) {
    auto call = live("RangeValue.get_Current");
    if (FAILED(call.hr)) return call.hr;
    *out = field;
    return S_OK;
  }
};

class ExpandObj final
    : public PatternObj<NotImplementedExpandCollapsePattern, uia::IUIAutomationExpandCollapsePattern> {
 public:
  using PatternObj::PatternObj;
  HRESULT STDMETHODCALLTYPE Expand() override { return set("Expand", uia::ExpandCollapseState_Expanded); }
  HRESULT STDMETHODCALLTYPE Collapse() override { return set("Collapse", uia::ExpandCollapseState_Collapsed); }
  HRESULT STDMETHODCALLTYPE get_CurrentExpandCollapseState(uia::ExpandCollapseState* out) override {
    auto call = live("get_CurrentExpandCollapseState");
    if (FAILED(call.hr)) return call.hr;
    *out = static_cast<uia::ExpandCollapseState>(*node_->expand);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CachedExpandCollapseState(uia::ExpandCollapseState* out) override {
    // The copy can be dereferenced without a check: both callers of make_pattern test has_pattern
    // first, and nothing changes the copy afterwards.
    auto call = cached("get_CachedExpandCollapseState");
    if (FAILED(call.hr)) return call.hr;
    *out = static_cast<uia::ExpandCollapseState>(*snap_.expand);
    return S_OK;
  }

 private:
  // `method` is the name under which the call is counted and faulted, so Expand and Collapse can
  // be scripted separately.
  HRESULT set(const char* method, int state) {
    auto call = live(method);
    if (FAILED(call.hr)) return call.hr;
    // A leaf refuses both directions and keeps its state. Asking for the state the node already
    // has succeeds.
    if (node_->expand == uia::ExpandCollapseState_LeafNode) return invalid_operation;
    node_->expand = state;
    return S_OK;
  }
};

class SelectionItemObj final
    : public PatternObj<NotImplementedSelectionItemPattern, uia::IUIAutomationSelectionItemPattern> {
 public:
  using PatternObj::PatternObj;
  HRESULT STDMETHODCALLTYPE Select() override {
    auto call = live("Select");
    if (FAILED(call.hr)) return call.hr;
    // Only this node changes. A sibling that was selected before stays selected, and
    // GetCurrentSelection on the parent then returns both.
    node_->selected = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CurrentIsSelected(BOOL* out) override {
    auto call = live("get_CurrentIsSelected");
    if (FAILED(call.hr)) return call.hr;
    *out = node_->selected.value_or(false);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CachedIsSelected(BOOL* out) override {
    auto call = cached("get_CachedIsSelected");
    if (FAILED(call.hr)) return call.hr;
    *out = snap_.selected.value_or(false);
    return S_OK;
  }
};

class ScrollItemObj final : public PatternObj<NotImplementedScrollItemPattern, uia::IUIAutomationScrollItemPattern> {
 public:
  using PatternObj::PatternObj;
  HRESULT STDMETHODCALLTYPE ScrollIntoView() override {
    auto call = live("ScrollIntoView");
    if (FAILED(call.hr)) return call.hr;
    ++node_->scrolled;
    return S_OK;
  }
};

class SelectionObj final : public PatternObj<NotImplementedSelectionPattern, uia::IUIAutomationSelectionPattern> {
 public:
  using PatternObj::PatternObj;
  HRESULT STDMETHODCALLTYPE GetCurrentSelection(uia::IUIAutomationElementArray** out) override {
    auto call = live("GetCurrentSelection");
    if (FAILED(call.hr)) return call.hr;
    std::vector<com::Ptr<uia::IUIAutomationElement>> items;
    for (const auto& child : node_->children) {
      // Looks at direct children only. A child with no selection state counts as not selected.
      if (!child->alive || !child->selected.value_or(false)) continue;
      com::Ptr<uia::IUIAutomationElement> e;
      // The null cache means the element answers current reads only; its cached reads return
      // E_INVALIDARG until BuildUpdatedCache makes a new element.
      element(c_, child, nullptr, e.put());
      items.push_back(std::move(e));
    }
    // With nothing selected the caller gets an array of length 0, not a null pointer.
    return element_array(c_, std::move(items), out);
  }
};

}  // namespace

// Does not check that the node has the pattern, and leaves `out` unwritten on failure. Callers
// therefore test has_pattern and set `*out` to null first.
HRESULT make_pattern(const Context& c, const NodeRef& node, const Node& snapshot, int id, REFIID riid, void** out) {
  // The object is made before the interface is compared, so a mismatch must drop its only
  // reference, which deletes it. The match is exact: even IID_IUnknown is refused here.
  auto hand = [&](auto* object, const IID& iid) {
    if (!IsEqualIID(riid, iid)) {
      object->Release();
      return E_NOINTERFACE;
    }
    *out = object;
    return S_OK;
  };
  // The ids are the same eight that has_pattern knows. A new pattern needs an entry in both, or it
  // is either reported as absent or refused here.
  switch (id) {
    case 10000: return hand(new InvokeObj(c, node, snapshot), uia::IUIAutomationInvokePattern::iid);
    case 10001: return hand(new SelectionObj(c, node, snapshot), uia::IUIAutomationSelectionPattern::iid);
    case 10002: return hand(new ValueObj(c, node, snapshot), uia::IUIAutomationValuePattern::iid);
    case 10003: return hand(new RangeObj(c, node, snapshot), uia::IUIAutomationRangeValuePattern::iid);
    case 10005: return hand(new ExpandObj(c, node, snapshot), uia::IUIAutomationExpandCollapsePattern::iid);
    case 10010: return hand(new SelectionItemObj(c, node, snapshot), uia::IUIAutomationSelectionItemPattern::iid);
    case 10015: return hand(new ToggleObj(c, node, snapshot), uia::IUIAutomationTogglePattern::iid);
    case 10017: return hand(new ScrollItemObj(c, node, snapshot), uia::IUIAutomationScrollItemPattern::iid);
    default: return E_INVALIDARG;
  }
}

}  // namespace tinkerly::plat::scripted::detail
