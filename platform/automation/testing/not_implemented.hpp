/*
 * Gives test doubles a base to derive from, so that a double overrides just the calls its test
 * reaches and a call it did not expect comes back as a failed HRESULT. Each struct derives from
 * one uia interface, keeps no state, allocates nothing and writes to no out parameter. The structs
 * do not refer to one another: a double for the automation object must hand out its own elements,
 * conditions, cache requests and patterns by overriding the methods that return them. The
 * `override` on each method ties it to the interface, so a changed signature stops the build here,
 * while a newly declared pure virtual method shows up where a double is instantiated.
 */
#pragma once
// Every method of the UI Automation interfaces answering E_NOTIMPL, for test doubles that implement only what
// the layer calls. Written from uia_com.hpp; keep the two together.

#include "platform/automation/uia_com.hpp"

namespace tinkerly::plat::scripted {

// The body is empty because a condition adds no methods of its own to answer; it is an opaque
// object that clients pass back to find and walker calls. As in the structs below, no IUnknown
// method is overridden here, so reference counting and QueryInterface come from the base or from
// the derived double.
struct NotImplementedCondition : uia::IUIAutomationCondition {};

// Nothing handed to this object is recorded. A client that checks each result stops at the first
// property or pattern it adds, so a double for cached reads has to override at least the setup
// calls that client makes.
struct NotImplementedCacheRequest : uia::IUIAutomationCacheRequest {
  // E_NOTIMPL has the failure bit set, so FAILED() is true for it and SUCCEEDED() is false. The
  // parameters are unnamed because no body reads them; a null out pointer therefore gets the same
  // answer as a valid one.
  HRESULT STDMETHODCALLTYPE AddProperty(uia::PROPERTYID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddPattern(uia::PATTERNID) override { return E_NOTIMPL; }
  // The out pointer is left as the caller had it, not set to null. A caller that ignores the
  // HRESULT goes on with its own earlier value, which matters if that variable was not
  // initialised.
  HRESULT STDMETHODCALLTYPE Clone(uia::IUIAutomationCacheRequest**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TreeScope(uia::TreeScope*) override { return E_NOTIMPL; }
  // The put methods store nothing and the get methods do not look for a stored value, so
  // overriding one half of a pair does not make the other half work.
  HRESULT STDMETHODCALLTYPE put_TreeScope(uia::TreeScope) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TreeFilter(uia::IUIAutomationCondition**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_TreeFilter(uia::IUIAutomationCondition*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AutomationElementMode(uia::AutomationElementMode*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AutomationElementMode(uia::AutomationElementMode) override { return E_NOTIMPL; }
};

// Length and item access fail independently. A double that overrides get_Length to report 2 but
// leaves GetElement alone gives a loop two failed fetches, so override both together and keep
// their counts in step.
struct NotImplementedElementArray : uia::IUIAutomationElementArray {
  // The count is not zeroed: an int that the caller set to -1 is still -1 after this call. An
  // empty array is a different answer, success with a length of 0, and needs an override.
  HRESULT STDMETHODCALLTYPE get_Length(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetElement(int, uia::IUIAutomationElement**) override { return E_NOTIMPL; }
};

// The largest surface a double has to deal with. The current getters, the cached getters and the
// pattern lookups are separate methods with no forwarding between them, so each route the client
// uses needs its own override.
struct NotImplementedElement : uia::IUIAutomationElement {
  // Focus does not move and nothing is counted; a test that wants to see the focus request must
  // override this and record it.
  HRESULT STDMETHODCALLTYPE SetFocus() override { return E_NOTIMPL; }
  // Without an override elements have no identity to compare, so a client that tells elements
  // apart by runtime id sees a failure for each of them. An override that succeeds must return a
  // new SAFEARRAY, because the caller owns it and destroys it.
  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY**) override { return E_NOTIMPL; }
  // This failure differs from finding no match, which UI Automation reports as success with a null
  // element. A double for an empty search has to set the pointer to null and return S_OK itself.
  HRESULT STDMETHODCALLTYPE FindFirst(uia::TreeScope, uia::IUIAutomationCondition*,
                                      uia::IUIAutomationElement**) override {
    return E_NOTIMPL;
  }
  // As with FindFirst, a search without matches is a success, here with an array of length 0, so
  // it cannot be expressed by leaving this method in place.
  HRESULT STDMETHODCALLTYPE FindAll(uia::TreeScope, uia::IUIAutomationCondition*,
                                    uia::IUIAutomationElementArray**) override {
    return E_NOTIMPL;
  }
  // The BuildCache variants do not fall back to the plain searches. Overriding FindFirst alone
  // still leaves a client that passes a cache request with E_NOTIMPL.
  HRESULT STDMETHODCALLTYPE FindFirstBuildCache(uia::TreeScope, uia::IUIAutomationCondition*,
                                                uia::IUIAutomationCacheRequest*, uia::IUIAutomationElement**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE FindAllBuildCache(uia::TreeScope, uia::IUIAutomationCondition*,
                                              uia::IUIAutomationCacheRequest*,
                                              uia::IUIAutomationElementArray**) override {
    return E_NOTIMPL;
  }
  // Refreshing yields no new element, and the element it was called on keeps whatever state the
  // derived double holds.
  HRESULT STDMETHODCALLTYPE BuildUpdatedCache(uia::IUIAutomationCacheRequest*, uia::IUIAutomationElement**) override {
    return E_NOTIMPL;
  }
  // The VARIANT is not initialised or cleared here, so it keeps the type tag the caller gave it. A
  // caller should have run VariantInit on it before the call if it clears it afterwards regardless
  // of the result.
  HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(uia::PROPERTYID, VARIANT*) override { return E_NOTIMPL; }
  // The BOOL asks UI Automation to skip default values and return the reserved not-supported
  // object instead. A double that models this must also override the automation object's
  // get_ReservedNotSupportedValue or CheckNotSupported, or the client cannot recognise the answer.
  HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(uia::PROPERTYID, BOOL, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCachedPropertyValue(uia::PROPERTYID, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCachedPropertyValueEx(uia::PROPERTYID, BOOL, VARIANT*) override { return E_NOTIMPL; }
  // The typed and untyped pattern lookups are separate entry points. A double that overrides only
  // GetCurrentPattern still fails for a client that asks through GetCurrentPatternAs with an
  // interface id.
  HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(uia::PATTERNID, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCachedPatternAs(uia::PATTERNID, REFIID, void**) override { return E_NOTIMPL; }
  // An unsupported pattern is normally reported as success with a null pointer, whereas this is an
  // error. A double for an element that lacks a pattern should choose between the two on purpose,
  // since clients may treat them differently.
  HRESULT STDMETHODCALLTYPE GetCurrentPattern(uia::PATTERNID, IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCachedPattern(uia::PATTERNID, IUnknown**) override { return E_NOTIMPL; }
  // The cached parent and children come from the tree scope of a cache request, so a double that
  // serves them should agree with the scope its client asked for.
  HRESULT STDMETHODCALLTYPE GetCachedParent(uia::IUIAutomationElement**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCachedChildren(uia::IUIAutomationElementArray**) override { return E_NOTIMPL; }
  // From here on come the live property getters, each failing by itself: if a double overrides
  // get_CurrentName only, the name reads correctly while the control type next to it still returns
  // E_NOTIMPL.
  HRESULT STDMETHODCALLTYPE get_CurrentProcessId(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentControlType(uia::CONTROLTYPEID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentLocalizedControlType(BSTR*) override { return E_NOTIMPL; }
  // No BSTR is allocated, so there is nothing to free after the failure. An override that succeeds
  // must allocate a new string with SysAllocString for each call, because the caller releases it
  // with SysFreeString.
  HRESULT STDMETHODCALLTYPE get_CurrentName(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentAcceleratorKey(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentAccessKey(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentHasKeyboardFocus(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentIsKeyboardFocusable(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentIsEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentAutomationId(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentClassName(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentHelpText(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentCulture(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentIsControlElement(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentIsContentElement(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentIsPassword(BOOL*) override { return E_NOTIMPL; }
  // The parameter uses the uia handle type that the interface declares; another handle type in its
  // place would no longer match and `override` would reject it.
  HRESULT STDMETHODCALLTYPE get_CurrentNativeWindowHandle(uia::UIA_HWND*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentItemType(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentIsOffscreen(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentOrientation(uia::OrientationType*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentFrameworkId(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentIsRequiredForForm(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentItemStatus(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentBoundingRectangle(RECT*) override { return E_NOTIMPL; }
  // Having no label is normally a success with a null element, so a client may take this failure
  // for a broken element instead of an unlabelled one.
  HRESULT STDMETHODCALLTYPE get_CurrentLabeledBy(uia::IUIAutomationElement**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentAriaRole(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentAriaProperties(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentIsDataValidForForm(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentControllerFor(uia::IUIAutomationElementArray**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentDescribedBy(uia::IUIAutomationElementArray**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentFlowsTo(uia::IUIAutomationElementArray**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentProviderDescription(BSTR*) override { return E_NOTIMPL; }
  // The cached getters repeat the current ones under other names and do not read them. With
  // get_CurrentName overridden to return "OK", get_CachedName still returns E_NOTIMPL, so a client
  // that reads from the cache needs this second set overridden.
  HRESULT STDMETHODCALLTYPE get_CachedProcessId(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedControlType(uia::CONTROLTYPEID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedLocalizedControlType(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedName(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedAcceleratorKey(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedAccessKey(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedHasKeyboardFocus(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedIsKeyboardFocusable(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedIsEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedAutomationId(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedClassName(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedHelpText(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedCulture(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedIsControlElement(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedIsContentElement(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedIsPassword(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedNativeWindowHandle(uia::UIA_HWND*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedItemType(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedIsOffscreen(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedOrientation(uia::OrientationType*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedFrameworkId(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedIsRequiredForForm(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedItemStatus(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedBoundingRectangle(RECT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedLabeledBy(uia::IUIAutomationElement**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedAriaRole(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedAriaProperties(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedIsDataValidForForm(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedControllerFor(uia::IUIAutomationElementArray**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedDescribedBy(uia::IUIAutomationElementArray**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedFlowsTo(uia::IUIAutomationElementArray**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedProviderDescription(BSTR*) override { return E_NOTIMPL; }
  // Both the point and the flag stay untouched. An element without a clickable point is reported
  // through the BOOL with a successful result, which is not what this returns.
  HRESULT STDMETHODCALLTYPE GetClickablePoint(POINT*, BOOL*) override { return E_NOTIMPL; }
};

// The entry point of a scripted session: elements, walkers, conditions and cache requests are all
// obtained from this object. With no overrides a client fails at its first factory call and
// reaches none of the other doubles.
struct NotImplementedAutomation : uia::IUIAutomation {
  HRESULT STDMETHODCALLTYPE CompareElements(uia::IUIAutomationElement*, uia::IUIAutomationElement*, BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CompareRuntimeIds(SAFEARRAY*, SAFEARRAY*, BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRootElement(uia::IUIAutomationElement**) override { return E_NOTIMPL; }
  // The plain and BuildCache lookups are independent, so a double has to override the form its
  // client calls; supporting a window handle in one says nothing about the other.
  HRESULT STDMETHODCALLTYPE ElementFromHandle(uia::UIA_HWND, uia::IUIAutomationElement**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ElementFromPoint(POINT, uia::IUIAutomationElement**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFocusedElement(uia::IUIAutomationElement**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRootElementBuildCache(uia::IUIAutomationCacheRequest*,
                                                     uia::IUIAutomationElement**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ElementFromHandleBuildCache(uia::UIA_HWND, uia::IUIAutomationCacheRequest*,
                                                        uia::IUIAutomationElement**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ElementFromPointBuildCache(POINT, uia::IUIAutomationCacheRequest*,
                                                       uia::IUIAutomationElement**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache(uia::IUIAutomationCacheRequest*,
                                                        uia::IUIAutomationElement**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateTreeWalker(uia::IUIAutomationCondition*, uia::IUIAutomationTreeWalker**) override {
    return E_NOTIMPL;
  }
  // The three walkers and the three view conditions below are properties without shared state. An
  // override returns an interface pointer the caller will release, so it must add a reference each
  // time even when it hands out the same object.
  HRESULT STDMETHODCALLTYPE get_ControlViewWalker(uia::IUIAutomationTreeWalker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ContentViewWalker(uia::IUIAutomationTreeWalker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_RawViewWalker(uia::IUIAutomationTreeWalker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_RawViewCondition(uia::IUIAutomationCondition**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ControlViewCondition(uia::IUIAutomationCondition**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ContentViewCondition(uia::IUIAutomationCondition**) override { return E_NOTIMPL; }
  // A client that reads through caches stops here, before any BuildCache call, unless this returns
  // a double that accepts the properties and patterns it adds.
  HRESULT STDMETHODCALLTYPE CreateCacheRequest(uia::IUIAutomationCacheRequest**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateTrueCondition(uia::IUIAutomationCondition**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateFalseCondition(uia::IUIAutomationCondition**) override { return E_NOTIMPL; }
  // The VARIANT is passed by value but its contents still belong to the caller. An override that
  // keeps a string or array from it must copy it, for instance with VariantCopy, and must not
  // clear the argument.
  HRESULT STDMETHODCALLTYPE CreatePropertyCondition(uia::PROPERTYID, VARIANT, uia::IUIAutomationCondition**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreatePropertyConditionEx(uia::PROPERTYID, VARIANT, uia::PropertyConditionFlags,
                                                      uia::IUIAutomationCondition**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateAndCondition(uia::IUIAutomationCondition*, uia::IUIAutomationCondition*,
                                               uia::IUIAutomationCondition**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateAndConditionFromArray(SAFEARRAY*, uia::IUIAutomationCondition**) override {
    return E_NOTIMPL;
  }
  // The int is the number of entries in the native array. An override has to stay within that
  // count and take a reference on each condition it keeps, because the array belongs to the
  // caller.
  HRESULT STDMETHODCALLTYPE CreateAndConditionFromNativeArray(uia::IUIAutomationCondition**, int,
                                                              uia::IUIAutomationCondition**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateOrCondition(uia::IUIAutomationCondition*, uia::IUIAutomationCondition*,
                                              uia::IUIAutomationCondition**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateOrConditionFromArray(SAFEARRAY*, uia::IUIAutomationCondition**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateOrConditionFromNativeArray(uia::IUIAutomationCondition**, int,
                                                             uia::IUIAutomationCondition**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateNotCondition(uia::IUIAutomationCondition*, uia::IUIAutomationCondition**) override {
    return E_NOTIMPL;
  }
  // No handler is stored and no reference is taken on it, so no event is ever delivered through
  // this base. A double that accepts a handler must keep it alive until the matching remove call.
  HRESULT STDMETHODCALLTYPE AddAutomationEventHandler(uia::EVENTID, uia::IUIAutomationElement*, uia::TreeScope,
                                                      uia::IUIAutomationCacheRequest*,
                                                      uia::IUIAutomationEventHandler*) override {
    return E_NOTIMPL;
  }
  // Removing fails just as adding does. If a double overrides only the add method, the client's
  // cleanup gets E_NOTIMPL, so add and remove belong together in an override.
  HRESULT STDMETHODCALLTYPE RemoveAutomationEventHandler(uia::EVENTID, uia::IUIAutomationElement*,
                                                         uia::IUIAutomationEventHandler*) override {
    return E_NOTIMPL;
  }
  // Takes the property ids as a pointer and a count, where AddPropertyChangedEventHandler takes a
  // SAFEARRAY. They are two separate methods, so override the form the client uses.
  HRESULT STDMETHODCALLTYPE AddPropertyChangedEventHandlerNativeArray(uia::IUIAutomationElement*, uia::TreeScope,
                                                                      uia::IUIAutomationCacheRequest*,
                                                                      uia::IUIAutomationPropertyChangedEventHandler*,
                                                                      uia::PROPERTYID*, int) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE AddPropertyChangedEventHandler(uia::IUIAutomationElement*, uia::TreeScope,
                                                           uia::IUIAutomationCacheRequest*,
                                                           uia::IUIAutomationPropertyChangedEventHandler*,
                                                           SAFEARRAY*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemovePropertyChangedEventHandler(uia::IUIAutomationElement*,
                                                              uia::IUIAutomationPropertyChangedEventHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE AddStructureChangedEventHandler(uia::IUIAutomationElement*, uia::TreeScope,
                                                            uia::IUIAutomationCacheRequest*,
                                                            uia::IUIAutomationStructureChangedEventHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveStructureChangedEventHandler(
      uia::IUIAutomationElement*, uia::IUIAutomationStructureChangedEventHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE AddFocusChangedEventHandler(uia::IUIAutomationCacheRequest*,
                                                        uia::IUIAutomationFocusChangedEventHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveFocusChangedEventHandler(uia::IUIAutomationFocusChangedEventHandler*) override {
    return E_NOTIMPL;
  }
  // Also a failure, so a client that checks the result of its shutdown calls sees an error here
  // even when it registered nothing.
  HRESULT STDMETHODCALLTYPE RemoveAllEventHandlers() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IntNativeArrayToSafeArray(int*, int, SAFEARRAY**) override { return E_NOTIMPL; }
  // Neither the array pointer nor the count is written. On success the array is allocated for the
  // caller to free, so an override must set both values.
  HRESULT STDMETHODCALLTYPE IntSafeArrayToNativeArray(SAFEARRAY*, int**, int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RectToVariant(RECT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE VariantToRect(VARIANT, RECT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SafeArrayToRectNativeArray(SAFEARRAY*, RECT**, int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateProxyFactoryEntry(uia::IUIAutomationProxyFactory*,
                                                    uia::IUIAutomationProxyFactoryEntry**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ProxyFactoryMapping(uia::IUIAutomationProxyFactoryMapping**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyProgrammaticName(uia::PROPERTYID, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPatternProgrammaticName(uia::PATTERNID, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PollForPotentialSupportedPatterns(uia::IUIAutomationElement*, SAFEARRAY**,
                                                              SAFEARRAY**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE PollForPotentialSupportedProperties(uia::IUIAutomationElement*, SAFEARRAY**,
                                                                SAFEARRAY**) override {
    return E_NOTIMPL;
  }
  // Without an override a client cannot tell a not-supported answer from a real value this way;
  // the BOOL keeps what the caller put there.
  HRESULT STDMETHODCALLTYPE CheckNotSupported(VARIANT, BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ReservedNotSupportedValue(IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ReservedMixedAttributeValue(IUnknown**) override { return E_NOTIMPL; }
  // The leading :: names the global IAccessible of Active Accessibility, unlike the UI Automation
  // types around it, which are taken from the uia namespace.
  HRESULT STDMETHODCALLTYPE ElementFromIAccessible(::IAccessible*, int, uia::IUIAutomationElement**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ElementFromIAccessibleBuildCache(::IAccessible*, int, uia::IUIAutomationCacheRequest*,
                                                             uia::IUIAutomationElement**) override {
    return E_NOTIMPL;
  }
};

// Pattern doubles are reached through the element's pattern lookups, so deriving from this is not
// enough: the element double must return the object too. Invoke has no out parameter, which leaves
// the HRESULT as the one sign that nothing happened.
struct NotImplementedInvokePattern : uia::IUIAutomationInvokePattern {
  HRESULT STDMETHODCALLTYPE Invoke() override { return E_NOTIMPL; }
};

// An empty selection is a success with an array of length 0. Leaving GetCurrentSelection in place
// models a failing control instead.
struct NotImplementedSelectionPattern : uia::IUIAutomationSelectionPattern {
  HRESULT STDMETHODCALLTYPE GetCurrentSelection(uia::IUIAutomationElementArray**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentCanSelectMultiple(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentIsSelectionRequired(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCachedSelection(uia::IUIAutomationElementArray**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedCanSelectMultiple(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedIsSelectionRequired(BOOL*) override { return E_NOTIMPL; }
};

struct NotImplementedValuePattern : uia::IUIAutomationValuePattern {
  // The text is discarded and the value getters are not affected by it. A double that checks
  // writes must store a copy of the BSTR, since the caller keeps ownership and may free it after
  // the call.
  HRESULT STDMETHODCALLTYPE SetValue(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentValue(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentIsReadOnly(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedValue(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedIsReadOnly(BOOL*) override { return E_NOTIMPL; }
};

// Has the same method names as the value pattern but with double in place of BSTR, so the two
// cannot replace each other.
struct NotImplementedRangeValuePattern : uia::IUIAutomationRangeValuePattern {
  // The number is not checked against minimum and maximum, as no range is held here. A double that
  // models limits must do the check itself and keep it consistent with the getters below.
  HRESULT STDMETHODCALLTYPE SetValue(double) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentValue(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentIsReadOnly(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentMaximum(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentMinimum(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentLargeChange(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentSmallChange(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedValue(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedIsReadOnly(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedMaximum(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedMinimum(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedLargeChange(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedSmallChange(double*) override { return E_NOTIMPL; }
};

// Expand and Collapse change no state, and the state getters do not follow them. A double for a
// menu or drop-down list has to connect the action and the state itself.
struct NotImplementedExpandCollapsePattern : uia::IUIAutomationExpandCollapsePattern {
  HRESULT STDMETHODCALLTYPE Expand() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Collapse() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentExpandCollapseState(uia::ExpandCollapseState*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedExpandCollapseState(uia::ExpandCollapseState*) override { return E_NOTIMPL; }
};

// The three actions do not touch a selection, and this struct knows no container, so keeping one
// selected item among several is up to the double that owns them.
struct NotImplementedSelectionItemPattern : uia::IUIAutomationSelectionItemPattern {
  HRESULT STDMETHODCALLTYPE Select() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddToSelection() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentIsSelected(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentSelectionContainer(uia::IUIAutomationElement**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedIsSelected(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedSelectionContainer(uia::IUIAutomationElement**) override { return E_NOTIMPL; }
};

struct NotImplementedTogglePattern : uia::IUIAutomationTogglePattern {
  // Toggle takes no target state, so clients usually read the state, toggle and read again. A
  // double needs both Toggle and get_CurrentToggleState overridden to support that sequence.
  HRESULT STDMETHODCALLTYPE Toggle() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurrentToggleState(uia::ToggleState*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CachedToggleState(uia::ToggleState*) override { return E_NOTIMPL; }
};

struct NotImplementedScrollItemPattern : uia::IUIAutomationScrollItemPattern {
  // Nothing is scrolled and the element's offscreen property is not changed; a double that models
  // scrolling has to update get_CurrentIsOffscreen on its element as well.
  HRESULT STDMETHODCALLTYPE ScrollIntoView() override { return E_NOTIMPL; }
};

}  // namespace tinkerly::plat::scripted
