// UI Automation below the automation seam: each seam object holds one COM interface and each method makes one
// call, converts BSTR, VARIANT and SAFEARRAY results to plain types and releases them. Every decision (what a
// failure means, what a missing object means) is the caller's. Windows only.
#include "platform/automation/uia_win.hpp"

#include <objbase.h>

#include "platform/automation/com_win.hpp"
#include "platform/automation/uia_com.hpp"

namespace tinkerly::plat {
namespace {

using namespace tinkerly::uia;

// The failure of a call: its HRESULT and the description the failing object left in the error information.
ComError com_error(HRESULT hr) {
  ComError error{static_cast<std::int32_t>(hr), std::nullopt};
  com::Ptr<IErrorInfo> info;
  // GetErrorInfo hands over the calling thread's error object and clears it, so this must run on
  // the thread that made the failing call, before another COM call can replace the object. With
  // none set it returns S_FALSE, and the description stays nullopt.
  if (::GetErrorInfo(0, info.put()) == S_OK && info) {
    com::Bstr description;
    if (SUCCEEDED(info->GetDescription(description.put())) && description.get()) {
      error.description = description.utf8();
    }
  }
  return error;
}

// FAILED looks at the sign of the HRESULT, so S_FALSE (1) counts as success here and in the
// helpers below, while E_FAIL (0x80004005) becomes a ComError.
Com<void> done(HRESULT hr) {
  if (FAILED(hr)) return std::unexpected(com_error(hr));
  return {};
}

Com<std::string> text(HRESULT hr, const com::Bstr& value) {
  if (FAILED(hr)) return std::unexpected(com_error(hr));
  return value.utf8();
}

// The BOOL arrives by value, so callers run the COM call in a statement of its own first. Inside
// one expression, b could be copied before the call filled it, since the order of argument
// evaluation is unspecified.
Com<bool> flag(HRESULT hr, BOOL value) {
  if (FAILED(hr)) return std::unexpected(com_error(hr));
  return value != FALSE;
}

// A caller can name T to convert on the way in: number<int>(hr, s) turns a UI Automation enum into
// a plain int.
template <class T>
Com<T> number(HRESULT hr, T value) {
  if (FAILED(hr)) return std::unexpected(com_error(hr));
  return value;
}

// Copies the value out and leaves v to its owner, so the result outlives the VARIANT. A type
// without a case becomes OtherVariant and not an error: the read worked, but the value has no
// plain form here.
Variant from_variant(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY: return std::monostate{};
    // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE and not against 1.
    case VT_BOOL: return v.boolVal != VARIANT_FALSE;
    case VT_I4: return static_cast<std::int32_t>(v.lVal);
    case VT_R8: return v.dblVal;
    // SysStringLen takes the length stored with the BSTR, so an embedded null character does not
    // cut the text short. A null BSTR stands for the empty string.
    case VT_BSTR: return v.bstrVal ? com::to_utf8(v.bstrVal, ::SysStringLen(v.bstrVal)) : std::string();
    case VT_ARRAY | VT_I4: {
      std::vector<std::int32_t> out;
      SAFEARRAY* a = v.parray;
      LONG low = 0, high = -1;
      if (!a || ::SafeArrayGetDim(a) != 1 || FAILED(::SafeArrayGetLBound(a, 1, &low)) ||
          FAILED(::SafeArrayGetUBound(a, 1, &high))) {
        return OtherVariant{};
      }
      // An empty array has its upper bound one below its lower bound, such as 0 and -1. It is a
      // valid empty list and returns before its data is asked for.
      if (high < low) return out;
      com::ArrayData data(a);
      if (!data.get()) return OtherVariant{};
      const auto* ints = static_cast<const LONG*>(data.get());
      // Both bounds are inclusive, hence the + 1: bounds 0 and 1 give two integers.
      out.assign(ints, ints + (high - low + 1));
      return out;
    }
    default: return OtherVariant{};
  }
}

// Each interface here has to be the one UiaPattern names for the same Pat, because UiaPattern
// casts its pointer on the strength of this IID without asking the object again.
const IID& pattern_iid(Pat pat) {
  switch (pat) {
    case Pat::Invoke: return IUIAutomationInvokePattern::iid;
    case Pat::Selection: return IUIAutomationSelectionPattern::iid;
    case Pat::Value: return IUIAutomationValuePattern::iid;
    case Pat::RangeValue: return IUIAutomationRangeValuePattern::iid;
    case Pat::ExpandCollapse: return IUIAutomationExpandCollapsePattern::iid;
    case Pat::SelectionItem: return IUIAutomationSelectionItemPattern::iid;
    case Pat::Toggle: return IUIAutomationTogglePattern::iid;
    case Pat::ScrollItem: return IUIAutomationScrollItemPattern::iid;
  }
  return IID_NULL;
}

class UiaCondition final : public Condition {
 public:
  explicit UiaCondition(com::Ptr<IUIAutomationCondition> c) : c_(std::move(c)) {}
  IUIAutomationCondition* get() const { return c_.get(); }

 private:
  com::Ptr<IUIAutomationCondition> c_;
};

// The seam objects of this file are the only ones the layer is handed back.
IUIAutomationCondition* native(const Condition& c) { return static_cast<const UiaCondition&>(c).get(); }

class UiaCacheRequest final : public CacheRequest {
 public:
  explicit UiaCacheRequest(com::Ptr<IUIAutomationCacheRequest> r) : r_(std::move(r)) {}
  IUIAutomationCacheRequest* get() const { return r_.get(); }
  // The cast passes the number on unchanged, so the Prop enumerators must equal UI Automation's
  // property ids. add_pattern relies on the same for Pat.
  Com<void> add_property(Prop prop) override { return done(r_->AddProperty(static_cast<PROPERTYID>(prop))); }
  Com<void> add_pattern(Pat pat) override { return done(r_->AddPattern(static_cast<PATTERNID>(pat))); }
  // The seam and the COM interface each have a TreeScope, so both are spelled with their
  // namespace. Only the number crosses over, so the flag values must match.
  Com<void> set_tree_scope(plat::TreeScope scope) override {
    return done(r_->put_TreeScope(static_cast<uia::TreeScope>(scope)));
  }
  Com<void> set_tree_filter(const Condition& filter) override { return done(r_->put_TreeFilter(native(filter))); }

 private:
  com::Ptr<IUIAutomationCacheRequest> r_;
};

// The cast is unchecked: another implementation of CacheRequest passed in here would be undefined
// behaviour, not an error.
IUIAutomationCacheRequest* native(const CacheRequest& r) { return static_cast<const UiaCacheRequest&>(r).get(); }

ElementRef wrap(com::Ptr<IUIAutomationElement> e);
ElementArrayRef wrap(com::Ptr<IUIAutomationElementArray> a);

// The overload of wrap chosen for T also sets the return type: a Ptr<IUIAutomationElement> gives
// Com<ElementRef>. The caller sees one of three outcomes: an error, a null reference when the call
// succeeded without an object, or a seam object.
template <class T>
auto wrapped(HRESULT hr, com::Ptr<T> p) -> Com<decltype(wrap(std::move(p)))> {
  if (FAILED(hr)) return std::unexpected(com_error(hr));
  return wrap(std::move(p));
}

// One class serves all the patterns. kind_ records which interface p_ points to, and a method
// belonging to another pattern answers hr_no_interface without touching the object. Instances are
// made in pattern(), which turns null away, so the methods don't test p_.
class UiaPattern final : public Pattern {
 public:
  UiaPattern(Pat kind, com::Ptr<IUnknown> p) : kind_(kind), p_(std::move(p)) {}

  Com<void> invoke() override {
    return on<IUIAutomationInvokePattern>(Pat::Invoke, [](auto* p) { return done(p->Invoke()); });
  }
  Com<void> toggle() override {
    return on<IUIAutomationTogglePattern>(Pat::Toggle, [](auto* p) { return done(p->Toggle()); });
  }
  Com<void> select() override {
    return on<IUIAutomationSelectionItemPattern>(Pat::SelectionItem, [](auto* p) { return done(p->Select()); });
  }
  Com<void> expand() override {
    return on<IUIAutomationExpandCollapsePattern>(Pat::ExpandCollapse, [](auto* p) { return done(p->Expand()); });
  }
  Com<void> collapse() override {
    return on<IUIAutomationExpandCollapsePattern>(Pat::ExpandCollapse, [](auto* p) { return done(p->Collapse()); });
  }
  Com<void> scroll_into_view() override {
    return on<IUIAutomationScrollItemPattern>(Pat::ScrollItem, [](auto* p) { return done(p->ScrollIntoView()); });
  }
  // Reads the value stored when the element's cache was built, so it can be out of date, and it
  // fails if the cache request had not asked for the property.
  Com<int> cached_toggle_state() override {
    return on<IUIAutomationTogglePattern>(Pat::Toggle, [](auto* p) {
      ToggleState s = ToggleState_Off;
      HRESULT hr = p->get_CachedToggleState(&s);
      return number<int>(hr, s);
    });
  }
  Com<int> cached_expand_collapse_state() override {
    return on<IUIAutomationExpandCollapsePattern>(Pat::ExpandCollapse, [](auto* p) {
      ExpandCollapseState s = ExpandCollapseState_LeafNode;
      HRESULT hr = p->get_CachedExpandCollapseState(&s);
      return number<int>(hr, s);
    });
  }
  Com<bool> cached_is_selected() override {
    return on<IUIAutomationSelectionItemPattern>(Pat::SelectionItem, [](auto* p) {
      BOOL b = FALSE;
      HRESULT hr = p->get_CachedIsSelected(&b);
      return flag(hr, b);
    });
  }
  // IsReadOnly exists on two interfaces, so this method branches on kind_ itself instead of going
  // through on(), which accepts a single kind.
  Com<bool> cached_is_read_only() override {
    BOOL b = FALSE;
    if (kind_ == Pat::Value) {
      HRESULT hr = as<IUIAutomationValuePattern>()->get_CachedIsReadOnly(&b);
      return flag(hr, b);
    }
    if (kind_ == Pat::RangeValue) {
      HRESULT hr = as<IUIAutomationRangeValuePattern>()->get_CachedIsReadOnly(&b);
      return flag(hr, b);
    }
    return std::unexpected(ComError{hr_no_interface, std::nullopt});
  }
  Com<std::string> current_value() override {
    return on<IUIAutomationValuePattern>(Pat::Value, [](auto* p) {
      com::Bstr value;
      HRESULT hr = p->get_CurrentValue(value.put());
      return text(hr, value);
    });
  }
  Com<bool> current_is_read_only() override {
    BOOL b = FALSE;
    if (kind_ == Pat::Value) {
      HRESULT hr = as<IUIAutomationValuePattern>()->get_CurrentIsReadOnly(&b);
      return flag(hr, b);
    }
    if (kind_ == Pat::RangeValue) {
      HRESULT hr = as<IUIAutomationRangeValuePattern>()->get_CurrentIsReadOnly(&b);
      return flag(hr, b);
    }
    return std::unexpected(ComError{hr_no_interface, std::nullopt});
  }
  Com<void> set_value(const std::string& value) override {
    return on<IUIAutomationValuePattern>(Pat::Value, [&](auto* p) {
      com::Bstr wide(value);
      return done(p->SetValue(wide.get()));
    });
  }
  Com<double> range(Range which) override {
    return on<IUIAutomationRangeValuePattern>(Pat::RangeValue, [&](auto* p) {
      double v = 0;
      // If which matches none of the cases, no call is made and this E_INVALIDARG comes back, not
      // a zero that looks like a reading.
      HRESULT hr = E_INVALIDARG;
      switch (which) {
        case Range::Value: hr = p->get_CurrentValue(&v); break;
        case Range::Minimum: hr = p->get_CurrentMinimum(&v); break;
        case Range::Maximum: hr = p->get_CurrentMaximum(&v); break;
        case Range::SmallChange: hr = p->get_CurrentSmallChange(&v); break;
        case Range::LargeChange: hr = p->get_CurrentLargeChange(&v); break;
      }
      return number(hr, v);
    });
  }
  Com<void> set_range_value(double value) override {
    return on<IUIAutomationRangeValuePattern>(Pat::RangeValue, [&](auto* p) { return done(p->SetValue(value)); });
  }
  Com<ElementArrayRef> current_selection() override {
    return on<IUIAutomationSelectionPattern>(Pat::Selection, [](auto* p) {
      com::Ptr<IUIAutomationElementArray> items;
      HRESULT hr = p->GetCurrentSelection(items.put());
      return wrapped(hr, std::move(items));
    });
  }

 private:
  // The interface was asked for by the pattern's own IID, so the pointer is of that type.
  template <class I>
  I* as() const {
    // p_ is typed IUnknown but already holds the interface asked for, so the step through void*
    // changes the type without adjusting the address or calling QueryInterface.
    return static_cast<I*>(static_cast<void*>(p_.get()));
  }
  template <class I, class F>
  auto on(Pat kind, F call) -> decltype(call(static_cast<I*>(nullptr))) {
    // This must come before as<I>(): a pointer cast to another pattern's interface would call
    // through the wrong function table. For example, invoke() on a Toggle pattern stops here.
    if (kind != kind_) return std::unexpected(ComError{hr_no_interface, std::nullopt});
    return call(as<I>());
  }

  Pat kind_;
  com::Ptr<IUnknown> p_;
};

Com<PatternRef> pattern(HRESULT hr, Pat kind, com::Ptr<IUnknown> p) {
  if (FAILED(hr)) return std::unexpected(com_error(hr));
  // UI Automation reports an unsupported pattern as success with a null pointer, and that is
  // passed on as a null PatternRef.
  if (!p) return PatternRef();
  return std::make_shared<UiaPattern>(kind, std::move(p));
}

class UiaElementArray final : public ElementArray {
 public:
  explicit UiaElementArray(com::Ptr<IUIAutomationElementArray> a) : a_(std::move(a)) {}
  Com<int> length() override {
    int n = 0;
    HRESULT hr = a_->get_Length(&n);
    return number(hr, n);
  }
  // The index counts from 0 and is not checked here; past the end, GetElement fails and its
  // HRESULT is returned.
  Com<ElementRef> element(int index) override {
    com::Ptr<IUIAutomationElement> e;
    HRESULT hr = a_->GetElement(index, e.put());
    return wrapped(hr, std::move(e));
  }

 private:
  com::Ptr<IUIAutomationElementArray> a_;
};

// The cached methods read the snapshot this element carries, while the current ones ask the live
// UI. build_updated_cache returns a new element and leaves this one's snapshot as it was.
class UiaElement final : public Element {
 public:
  explicit UiaElement(com::Ptr<IUIAutomationElement> e) : e_(std::move(e)) {}

  Com<ElementArrayRef> find_all_build_cache(plat::TreeScope scope, const Condition& condition,
                                            const CacheRequest& cache) override {
    com::Ptr<IUIAutomationElementArray> found;
    HRESULT hr =
        e_->FindAllBuildCache(static_cast<uia::TreeScope>(scope), native(condition), native(cache), found.put());
    return wrapped(hr, std::move(found));
  }
  // When nothing matches, UI Automation succeeds with a null element, so the caller gets a null
  // ElementRef and has to test for it.
  Com<ElementRef> find_first_build_cache(plat::TreeScope scope, const Condition& condition,
                                         const CacheRequest& cache) override {
    com::Ptr<IUIAutomationElement> found;
    HRESULT hr =
        e_->FindFirstBuildCache(static_cast<uia::TreeScope>(scope), native(condition), native(cache), found.put());
    return wrapped(hr, std::move(found));
  }
  Com<ElementRef> build_updated_cache(const CacheRequest& cache) override {
    com::Ptr<IUIAutomationElement> updated;
    HRESULT hr = e_->BuildUpdatedCache(native(cache), updated.put());
    return wrapped(hr, std::move(updated));
  }
  Com<Variant> cached(Prop prop) override {
    com::Variant v;
    HRESULT hr = e_->GetCachedPropertyValue(static_cast<PROPERTYID>(prop), v.put());
    if (FAILED(hr)) return std::unexpected(com_error(hr));
    return from_variant(v.get());
  }
  Com<PatternRef> cached_pattern(Pat pat) override {
    com::Ptr<IUnknown> p;
    HRESULT hr = e_->GetCachedPatternAs(static_cast<PATTERNID>(pat), pattern_iid(pat), p.put_void());
    // The same pat picks the IID and is stored as the pattern's kind. If the two differed, the
    // cast in UiaPattern::as would be wrong.
    return pattern(hr, pat, std::move(p));
  }
  Com<ElementArrayRef> cached_children() override {
    com::Ptr<IUIAutomationElementArray> children;
    HRESULT hr = e_->GetCachedChildren(children.put());
    return wrapped(hr, std::move(children));
  }
  Com<ElementRef> current_labeled_by() override {
    com::Ptr<IUIAutomationElement> label;
    HRESULT hr = e_->get_CurrentLabeledBy(label.put());
    return wrapped(hr, std::move(label));
  }
  Com<std::string> current_name() override {
    com::Bstr name;
    HRESULT hr = e_->get_CurrentName(name.put());
    return text(hr, name);
  }
  Com<bool> current_is_password() override {
    BOOL b = FALSE;
    HRESULT hr = e_->get_CurrentIsPassword(&b);
    return flag(hr, b);
  }
  Com<PatternRef> current_pattern(Pat pat) override {
    com::Ptr<IUnknown> p;
    HRESULT hr = e_->GetCurrentPatternAs(static_cast<PATTERNID>(pat), pattern_iid(pat), p.put_void());
    return pattern(hr, pat, std::move(p));
  }
  Com<void> set_focus() override { return done(e_->SetFocus()); }

 private:
  com::Ptr<IUIAutomationElement> e_;
};

// With null turned away here, a UiaElement always has an interface and its methods use e_
// unchecked.
ElementRef wrap(com::Ptr<IUIAutomationElement> e) {
  if (!e) return nullptr;
  return std::make_shared<UiaElement>(std::move(e));
}
ElementArrayRef wrap(com::Ptr<IUIAutomationElementArray> a) {
  if (!a) return nullptr;
  return std::make_shared<UiaElementArray>(std::move(a));
}

Com<ConditionRef> condition(HRESULT hr, com::Ptr<IUIAutomationCondition> c) {
  if (FAILED(hr)) return std::unexpected(com_error(hr));
  if (!c) return ConditionRef();
  return std::make_shared<UiaCondition>(std::move(c));
}

class UiaAutomation final : public Automation {
 public:
  explicit UiaAutomation(com::Ptr<IUIAutomation> a) : a_(std::move(a)) {}
  Com<ElementRef> root_element() override {
    com::Ptr<IUIAutomationElement> root;
    HRESULT hr = a_->GetRootElement(root.put());
    return wrapped(hr, std::move(root));
  }
  Com<ConditionRef> create_true_condition() override {
    com::Ptr<IUIAutomationCondition> c;
    HRESULT hr = a_->CreateTrueCondition(c.put());
    return condition(hr, std::move(c));
  }
  Com<ConditionRef> control_view_condition() override {
    com::Ptr<IUIAutomationCondition> c;
    HRESULT hr = a_->get_ControlViewCondition(c.put());
    return condition(hr, std::move(c));
  }
  Com<ConditionRef> create_int_property_condition(Prop prop, std::int32_t value) override {
    com::Variant v;
    // vt tells the reader of the VARIANT which union member is valid, so it has to be set along
    // with lVal.
    v.get().vt = VT_I4;
    v.get().lVal = value;
    com::Ptr<IUIAutomationCondition> c;
    HRESULT hr = a_->CreatePropertyCondition(static_cast<PROPERTYID>(prop), v.get(), c.put());
    return condition(hr, std::move(c));
  }
  Com<CacheRequestRef> create_cache_request() override {
    com::Ptr<IUIAutomationCacheRequest> r;
    HRESULT hr = a_->CreateCacheRequest(r.put());
    if (FAILED(hr)) return std::unexpected(com_error(hr));
    if (!r) return CacheRequestRef();
    return std::make_shared<UiaCacheRequest>(std::move(r));
  }

 private:
  com::Ptr<IUIAutomation> a_;
};

class WindowsPlatform final : public Platform {
 public:
  WindowsPlatform() : os_(windows_os()) {}
  Os& os() override { return *os_; }
  // S_FALSE, for a thread already initialised in this mode, counts as success and needs its own
  // com_uninitialize. On a thread in a single-threaded apartment the call fails, and must then not
  // be balanced by com_uninitialize.
  bool com_initialize_mta() override { return SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)); }
  void com_uninitialize() override { ::CoUninitialize(); }
  // COM has to be initialised before this call, and the automation object and what was obtained
  // from it have to be released before COM is shut down.
  Com<AutomationRef> create_automation() override {
    com::Ptr<IUIAutomation> automation;
    HRESULT hr = ::CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IUIAutomation::iid,
                                    automation.put_void());
    if (FAILED(hr)) return std::unexpected(com_error(hr));
    if (!automation) return AutomationRef();
    return std::make_shared<UiaAutomation>(std::move(automation));
  }

 private:
  std::unique_ptr<Os> os_;
};

}  // namespace

std::shared_ptr<Platform> windows_automation_platform() { return std::make_shared<WindowsPlatform>(); }

}  // namespace tinkerly::plat
