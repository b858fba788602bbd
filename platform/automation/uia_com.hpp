/*
 * These abstract COM interfaces let a client reach UI Automation through vtable calls; there are
 * no method bodies, so slot order, parameter types and iid values are the whole contract.
 * CoCreateInstance with CLSID_CUIAutomation and IUIAutomation::iid gives the entry object, which
 * makes root elements, conditions and cache requests. Elements then search for other elements and
 * hand out pattern objects by pattern id and iid. Data is read either live, through the Current
 * methods, or from a snapshot, through the Cached methods, and a snapshot holds only what a cache
 * request named before the element was fetched. Interface pointers received through out parameters
 * belong to the caller, who must Release them.
 */
#pragma once
// The UI Automation client interfaces (UIAutomationClient), declared here in their documented method order
// because the MinGW headers of this tool chain have none. Windows only. Every interface is declared whole, so
// its slots match the system's; the interfaces we never call are only named. uia_com_order_test checks the
// slots against a second declaration.

#include <oaidl.h>
#include <oleacc.h>
#include <unknwn.h>
#include <windows.h>

namespace tinkerly::uia {

using PROPERTYID = int;
using PATTERNID = int;
using CONTROLTYPEID = int;
using EVENTID = int;
using UIA_HWND = void*;

// These are bit flags: Subtree is Element | Children | Descendants, 1 + 2 + 4 = 7. Combining two
// of them yields an int, so Element | Children gives 3 and must be cast back to TreeScope; the
// fixed int underlying type keeps such unnamed values well defined.
enum TreeScope : int {
  TreeScope_None = 0,
  TreeScope_Element = 1,
  TreeScope_Children = 2,
  TreeScope_Descendants = 4,
  TreeScope_Parent = 8,
  TreeScope_Ancestors = 16,
  TreeScope_Subtree = 7,
};
// With None the returned elements carry cached data only and have no link to the live UI, so
// Current methods and actions fail on them. Full keeps that link.
enum AutomationElementMode : int { AutomationElementMode_None = 0, AutomationElementMode_Full = 1 };
enum OrientationType : int { OrientationType_None = 0, OrientationType_Horizontal = 1, OrientationType_Vertical = 2 };
enum PropertyConditionFlags : int { PropertyConditionFlags_None = 0, PropertyConditionFlags_IgnoreCase = 1 };
enum ToggleState : int { ToggleState_Off = 0, ToggleState_On = 1, ToggleState_Indeterminate = 2 };
// LeafNode means there is nothing to expand or collapse, which differs from Collapsed: a caller
// that waits for Expanded on a leaf would wait for ever.
enum ExpandCollapseState : int {
  ExpandCollapseState_Collapsed = 0,
  ExpandCollapseState_Expanded = 1,
  ExpandCollapseState_PartiallyExpanded = 2,
  ExpandCollapseState_LeafNode = 3,
};

// {ff48dba4-60ef-4201-aa87-54103eef594e}
inline constexpr CLSID CLSID_CUIAutomation = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};

// Declared ahead because the types refer to one another: the array returns elements, and elements
// return arrays and take cache requests. Pointers to incomplete types are enough for the
// signatures.
struct IUIAutomationElement;
struct IUIAutomationElementArray;
struct IUIAutomationCacheRequest;
// Named only: we never call them.
struct IUIAutomationTreeWalker;
// A pointer to an incomplete type has the same size as a pointer to a full one, so the slots that
// mention these types keep their shape. Until a type is defined, its pointer does not convert to
// IUnknown* and Release cannot be called through it.
struct IUIAutomationEventHandler;
struct IUIAutomationPropertyChangedEventHandler;
struct IUIAutomationStructureChangedEventHandler;
struct IUIAutomationFocusChangedEventHandler;
struct IUIAutomationProxyFactory;
struct IUIAutomationProxyFactoryEntry;
struct IUIAutomationProxyFactoryMapping;

// Adds no slots to the three of IUnknown: a condition is an opaque token, made by IUIAutomation
// and passed back to searches, tree filters and the And, Or and Not factories.
struct IUIAutomationCondition : public ::IUnknown {
  // The iid is a plain static member, so code asks for T::iid rather than relying on a uuid
  // attached to the type. It must equal the system's value, or QueryInterface does not recognise
  // the interface.
  static constexpr IID iid = {0x352ffba8, 0x0973, 0x437c, {0xa6, 0x1f, 0xf6, 0x4c, 0xaf, 0xd8, 0x1d, 0xf9}};
};

// Fill a request completely before passing it to a BuildCache method: elements already fetched
// keep the cache they were built with, and later changes to the request do not reach them.
struct IUIAutomationCacheRequest : public ::IUnknown {
  static constexpr IID iid = {0xb32a92b5, 0xbc25, 0x4078, {0x9c, 0x08, 0xd7, 0xee, 0x95, 0xc4, 0x8e, 0x03}};
  // A property that was not added here has no cached value, and its Cached getter then returns an
  // error instead of falling back to a live read.
  virtual HRESULT STDMETHODCALLTYPE AddProperty(PROPERTYID propertyId) = 0;
  // Makes the pattern object available from GetCachedPatternAs, but not the pattern's own
  // properties. For a cached toggle state, both the pattern and the toggle state property have to
  // be added.
  virtual HRESULT STDMETHODCALLTYPE AddPattern(PATTERNID patternId) = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IUIAutomationCacheRequest** clonedRequest) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TreeScope(TreeScope* scope) = 0;
  // The scope is relative to each element returned, not to where the search began. Element alone
  // leaves no cached children; Element | Children (3) caches one level, and Subtree (7) caches
  // everything below.
  virtual HRESULT STDMETHODCALLTYPE put_TreeScope(TreeScope scope) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TreeFilter(IUIAutomationCondition** filter) = 0;
  // The filter decides which elements appear in the cached tree, separately from the condition
  // that selects the search results. Changing it can therefore change what GetCachedChildren
  // returns without changing what was found.
  virtual HRESULT STDMETHODCALLTYPE put_TreeFilter(IUIAutomationCondition* filter) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AutomationElementMode(AutomationElementMode* mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AutomationElementMode(AutomationElementMode mode) = 0;
};

struct IUIAutomationElementArray : public ::IUnknown {
  static constexpr IID iid = {0x14314595, 0xb4bc, 0x4055, {0x95, 0xf2, 0x58, 0xf2, 0xe4, 0x2c, 0x98, 0x55}};
  // Read the length first; valid indexes for GetElement run from 0 to length - 1, so a length of 3
  // allows 0, 1 and 2.
  virtual HRESULT STDMETHODCALLTYPE get_Length(int* length) = 0;
  // Each element fetched is a reference of its own, to be released separately from the array.
  virtual HRESULT STDMETHODCALLTYPE GetElement(int index, IUIAutomationElement** element) = 0;
};

// Slots count from 0 with the three of IUnknown first, so SetFocus is slot 3. The 32 Current
// getters fill slots 20 to 51 and the 32 Cached getters repeat them in the same order in 52 to 83:
// get_CurrentName is 23 and get_CachedName is 23 + 32 = 55. A line added, dropped or moved in one
// half shifts what follows, and calls would then land in the wrong method.
struct IUIAutomationElement : public ::IUnknown {
  static constexpr IID iid = {0xd22108aa, 0x8ac5, 0x49a5, {0x83, 0x7b, 0x37, 0xbb, 0xb3, 0xd7, 0x59, 0x1e}};
  virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
  // The caller owns the returned array of integers and frees it with SafeArrayDestroy. The id is
  // to be compared as a whole, not taken apart for meaning.
  virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** runtimeId) = 0;
  // Finding nothing is not an error: the call succeeds and leaves found null, so check the pointer
  // as well as the HRESULT.
  virtual HRESULT STDMETHODCALLTYPE FindFirst(TreeScope scope, IUIAutomationCondition* condition,
                                              IUIAutomationElement** found) = 0;
  // The cost depends on scope: Descendants from the root element can walk the whole desktop, while
  // Children from the root looks only at the top level.
  virtual HRESULT STDMETHODCALLTYPE FindAll(TreeScope scope, IUIAutomationCondition* condition,
                                            IUIAutomationElementArray** found) = 0;
  // Fetches the match together with the requested properties in one operation. With plain
  // FindFirst, each later property read is a separate call into the other process, and the element
  // may change or vanish between them.
  virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache(TreeScope scope, IUIAutomationCondition* condition,
                                                        IUIAutomationCacheRequest* cacheRequest,
                                                        IUIAutomationElement** found) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache(TreeScope scope, IUIAutomationCondition* condition,
                                                      IUIAutomationCacheRequest* cacheRequest,
                                                      IUIAutomationElementArray** found) = 0;
  // The refreshed data is in the new element returned through updatedElement; the element it is
  // called on keeps its old cache, so the caller must switch to the new pointer.
  virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache(IUIAutomationCacheRequest* cacheRequest,
                                                      IUIAutomationElement** updatedElement) = 0;
  // The caller owns the VARIANT and releases its content with VariantClear, which matters for
  // strings, arrays and interface pointers.
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(PROPERTYID propertyId, VARIANT* retVal) = 0;
  // With FALSE, a property the element does not support comes back as a default value and looks
  // like a real one. With TRUE, it comes back as the reserved not-supported object, which
  // CheckNotSupported recognises.
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(PROPERTYID propertyId, BOOL ignoreDefaultValue,
                                                              VARIANT* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValue(PROPERTYID propertyId, VARIANT* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValueEx(PROPERTYID propertyId, BOOL ignoreDefaultValue,
                                                             VARIANT* retVal) = 0;
  // riid must be the iid of the interface that belongs to patternId, since the result is an
  // untyped void** that the compiler cannot check. An unsupported pattern can give a null pointer
  // without a failing HRESULT, so test both.
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(PATTERNID patternId, REFIID riid, void** patternObject) = 0;
  // Needs the pattern to have been named with AddPattern in the request that built this element.
  virtual HRESULT STDMETHODCALLTYPE GetCachedPatternAs(PATTERNID patternId, REFIID riid, void** patternObject) = 0;
  // Returns a bare IUnknown, so one more QueryInterface is needed to reach the pattern's methods;
  // the As form does both in one call.
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPattern(PATTERNID patternId, IUnknown** patternObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCachedPattern(PATTERNID patternId, IUnknown** patternObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCachedParent(IUIAutomationElement** parent) = 0;
  // Depends on a request whose scope included Children or Subtree. An element without cached
  // children can give a null array, so check the pointer before asking for its length.
  virtual HRESULT STDMETHODCALLTYPE GetCachedChildren(IUIAutomationElementArray** children) = 0;

  // From here each getter asks the live element, so it can fail once the element is gone, and two
  // reads in a row may describe different moments.
  virtual HRESULT STDMETHODCALLTYPE get_CurrentProcessId(int* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentControlType(CONTROLTYPEID* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentLocalizedControlType(BSTR* retVal) = 0;
  // String getters hand over a BSTR that the caller frees with SysFreeString. A null BSTR counts
  // as an empty string, so conversion code must accept it.
  virtual HRESULT STDMETHODCALLTYPE get_CurrentName(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentAcceleratorKey(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentAccessKey(BSTR* retVal) = 0;
  // These getters write a 32-bit BOOL, whereas the same property read as a VARIANT holds a
  // VARIANT_BOOL whose true value is -1. Compare with zero or FALSE, not with 1.
  virtual HRESULT STDMETHODCALLTYPE get_CurrentHasKeyboardFocus(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentIsKeyboardFocusable(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentIsEnabled(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentAutomationId(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentClassName(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentHelpText(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentCulture(int* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentIsControlElement(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentIsContentElement(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentIsPassword(BOOL* retVal) = 0;
  // Writes a pointer-sized value, 8 bytes in a 64-bit process, so the target must be a UIA_HWND
  // and not an int. Elements without a window of their own give null.
  virtual HRESULT STDMETHODCALLTYPE get_CurrentNativeWindowHandle(UIA_HWND* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentItemType(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentIsOffscreen(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentOrientation(OrientationType* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentFrameworkId(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentIsRequiredForForm(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentItemStatus(BSTR* retVal) = 0;
  // Gives screen coordinates as left, top, right, bottom. The same property read as a VARIANT is
  // an array of doubles holding left, top, width and height: the RECT 10, 20, 110, 50 appears
  // there as 10, 20, 100, 30.
  virtual HRESULT STDMETHODCALLTYPE get_CurrentBoundingRectangle(RECT* retVal) = 0;
  // An element without a label gives a null pointer, so check it before use.
  virtual HRESULT STDMETHODCALLTYPE get_CurrentLabeledBy(IUIAutomationElement** retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentAriaRole(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentAriaProperties(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentIsDataValidForForm(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentControllerFor(IUIAutomationElementArray** retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentDescribedBy(IUIAutomationElementArray** retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentFlowsTo(IUIAutomationElementArray** retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentProviderDescription(BSTR* retVal) = 0;

  // From here the same getters in the same order, answered from the snapshot: they do not contact
  // the element and so keep working after it is gone, but the values are as old as the cache.
  virtual HRESULT STDMETHODCALLTYPE get_CachedProcessId(int* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedControlType(CONTROLTYPEID* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedLocalizedControlType(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedName(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedAcceleratorKey(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedAccessKey(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedHasKeyboardFocus(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedIsKeyboardFocusable(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedIsEnabled(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedAutomationId(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedClassName(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedHelpText(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedCulture(int* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedIsControlElement(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedIsContentElement(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedIsPassword(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedNativeWindowHandle(UIA_HWND* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedItemType(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedIsOffscreen(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedOrientation(OrientationType* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedFrameworkId(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedIsRequiredForForm(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedItemStatus(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedBoundingRectangle(RECT* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedLabeledBy(IUIAutomationElement** retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedAriaRole(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedAriaProperties(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedIsDataValidForForm(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedControllerFor(IUIAutomationElementArray** retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedDescribedBy(IUIAutomationElementArray** retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedFlowsTo(IUIAutomationElementArray** retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedProviderDescription(BSTR* retVal) = 0;

  // The HRESULT says only that the question was answered; the point is meaningful only when
  // gotClickable is true.
  virtual HRESULT STDMETHODCALLTYPE GetClickablePoint(POINT* clickable, BOOL* gotClickable) = 0;
};

// The entry object, from which the elements, conditions and cache requests come. The order rule
// covers the methods that are never called too: they hold the places before and between the used
// ones, which is how CreateCacheRequest ends up at slot 20.
struct IUIAutomation : public ::IUnknown {
  static constexpr IID iid = {0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
  // Two fetches of one UI element can return different COM objects, so comparing pointers does not
  // tell whether they are the same element.
  virtual HRESULT STDMETHODCALLTYPE CompareElements(IUIAutomationElement* el1, IUIAutomationElement* el2,
                                                    BOOL* areSame) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds(SAFEARRAY* runtimeId1, SAFEARRAY* runtimeId2,
                                                      BOOL* areSame) = 0;
  // The root stands for the desktop, and top-level windows are its children.
  virtual HRESULT STDMETHODCALLTYPE GetRootElement(IUIAutomationElement** root) = 0;
  virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(UIA_HWND hwnd, IUIAutomationElement** element) = 0;
  // The POINT is passed by value and is in screen coordinates, not relative to a window.
  virtual HRESULT STDMETHODCALLTYPE ElementFromPoint(POINT pt, IUIAutomationElement** element) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFocusedElement(IUIAutomationElement** element) = 0;
  // The BuildCache forms return the same element as their plain counterparts, with the cache
  // already filled, so the first reads need no further calls.
  virtual HRESULT STDMETHODCALLTYPE GetRootElementBuildCache(IUIAutomationCacheRequest* cacheRequest,
                                                             IUIAutomationElement** root) = 0;
  virtual HRESULT STDMETHODCALLTYPE ElementFromHandleBuildCache(UIA_HWND hwnd, IUIAutomationCacheRequest* cacheRequest,
                                                                IUIAutomationElement** element) = 0;
  virtual HRESULT STDMETHODCALLTYPE ElementFromPointBuildCache(POINT pt, IUIAutomationCacheRequest* cacheRequest,
                                                               IUIAutomationElement** element) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache(IUIAutomationCacheRequest* cacheRequest,
                                                                IUIAutomationElement** element) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateTreeWalker(IUIAutomationCondition* condition,
                                                     IUIAutomationTreeWalker** walker) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ControlViewWalker(IUIAutomationTreeWalker** walker) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContentViewWalker(IUIAutomationTreeWalker** walker) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RawViewWalker(IUIAutomationTreeWalker** walker) = 0;
  // The three ready-made views narrow step by step: raw holds everything, control view drops
  // elements that are not controls, and content view drops more. They serve as search conditions
  // and as tree filters.
  virtual HRESULT STDMETHODCALLTYPE get_RawViewCondition(IUIAutomationCondition** condition) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ControlViewCondition(IUIAutomationCondition** condition) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContentViewCondition(IUIAutomationCondition** condition) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCacheRequest(IUIAutomationCacheRequest** cacheRequest) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateTrueCondition(IUIAutomationCondition** newCondition) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateFalseCondition(IUIAutomationCondition** newCondition) = 0;
  // The VARIANT is passed by value, but the caller still owns its content and clears it
  // afterwards. Its type must fit the property, such as VT_I4 for a control type, VT_BSTR for a
  // name and VT_BOOL for a flag.
  virtual HRESULT STDMETHODCALLTYPE CreatePropertyCondition(PROPERTYID propertyId, VARIANT value,
                                                            IUIAutomationCondition** newCondition) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreatePropertyConditionEx(PROPERTYID propertyId, VARIANT value,
                                                              PropertyConditionFlags flags,
                                                              IUIAutomationCondition** newCondition) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateAndCondition(IUIAutomationCondition* condition1,
                                                       IUIAutomationCondition* condition2,
                                                       IUIAutomationCondition** newCondition) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateAndConditionFromArray(SAFEARRAY* conditions,
                                                                IUIAutomationCondition** newCondition) = 0;
  // conditionCount must match the number of pointers in the array, because the callee has no other
  // way to know where it ends.
  virtual HRESULT STDMETHODCALLTYPE CreateAndConditionFromNativeArray(IUIAutomationCondition** conditions,
                                                                      int conditionCount,
                                                                      IUIAutomationCondition** newCondition) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateOrCondition(IUIAutomationCondition* condition1,
                                                      IUIAutomationCondition* condition2,
                                                      IUIAutomationCondition** newCondition) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateOrConditionFromArray(SAFEARRAY* conditions,
                                                               IUIAutomationCondition** newCondition) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateOrConditionFromNativeArray(IUIAutomationCondition** conditions,
                                                                     int conditionCount,
                                                                     IUIAutomationCondition** newCondition) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateNotCondition(IUIAutomationCondition* condition,
                                                       IUIAutomationCondition** newCondition) = 0;
  // The handler is called back later, possibly on another thread, so it must stay valid until it
  // is removed and must guard the state it shares.
  virtual HRESULT STDMETHODCALLTYPE AddAutomationEventHandler(EVENTID eventId, IUIAutomationElement* element,
                                                              TreeScope scope, IUIAutomationCacheRequest* cacheRequest,
                                                              IUIAutomationEventHandler* handler) = 0;
  // Removal looks for the same event, element and handler that were given when adding, so the
  // caller has to keep them.
  virtual HRESULT STDMETHODCALLTYPE RemoveAutomationEventHandler(EVENTID eventId, IUIAutomationElement* element,
                                                                 IUIAutomationEventHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddPropertyChangedEventHandlerNativeArray(
      IUIAutomationElement* element, TreeScope scope, IUIAutomationCacheRequest* cacheRequest,
      IUIAutomationPropertyChangedEventHandler* handler, PROPERTYID* propertyArray, int propertyCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddPropertyChangedEventHandler(IUIAutomationElement* element, TreeScope scope,
                                                                   IUIAutomationCacheRequest* cacheRequest,
                                                                   IUIAutomationPropertyChangedEventHandler* handler,
                                                                   SAFEARRAY* propertyArray) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemovePropertyChangedEventHandler(
      IUIAutomationElement* element, IUIAutomationPropertyChangedEventHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddStructureChangedEventHandler(
      IUIAutomationElement* element, TreeScope scope, IUIAutomationCacheRequest* cacheRequest,
      IUIAutomationStructureChangedEventHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveStructureChangedEventHandler(
      IUIAutomationElement* element, IUIAutomationStructureChangedEventHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddFocusChangedEventHandler(IUIAutomationCacheRequest* cacheRequest,
                                                                IUIAutomationFocusChangedEventHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFocusChangedEventHandler(IUIAutomationFocusChangedEventHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveAllEventHandlers() = 0;
  virtual HRESULT STDMETHODCALLTYPE IntNativeArrayToSafeArray(int* array, int arrayCount, SAFEARRAY** safeArray) = 0;
  // The native array is allocated for the caller, who frees it with CoTaskMemFree; the SAFEARRAY
  // passed in stays the caller's.
  virtual HRESULT STDMETHODCALLTYPE IntSafeArrayToNativeArray(SAFEARRAY* intArray, int** array, int* arrayCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE RectToVariant(RECT rc, VARIANT* var) = 0;
  virtual HRESULT STDMETHODCALLTYPE VariantToRect(VARIANT var, RECT* rc) = 0;
  virtual HRESULT STDMETHODCALLTYPE SafeArrayToRectNativeArray(SAFEARRAY* rects, RECT** rectArray,
                                                               int* rectArrayCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateProxyFactoryEntry(IUIAutomationProxyFactory* factory,
                                                            IUIAutomationProxyFactoryEntry** factoryEntry) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ProxyFactoryMapping(IUIAutomationProxyFactoryMapping** factoryMapping) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPropertyProgrammaticName(PROPERTYID property, BSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPatternProgrammaticName(PATTERNID pattern, BSTR* name) = 0;
  // The two arrays run in parallel, so the name at index i belongs to the id at index i, and both
  // are the caller's to destroy.
  virtual HRESULT STDMETHODCALLTYPE PollForPotentialSupportedPatterns(IUIAutomationElement* pElement,
                                                                      SAFEARRAY** patternIds,
                                                                      SAFEARRAY** patternNames) = 0;
  virtual HRESULT STDMETHODCALLTYPE PollForPotentialSupportedProperties(IUIAutomationElement* pElement,
                                                                        SAFEARRAY** propertyIds,
                                                                        SAFEARRAY** propertyNames) = 0;
  // Tests a VARIANT returned by the Ex getters when defaults are ignored; without this test the
  // reserved object could be taken for a real value.
  virtual HRESULT STDMETHODCALLTYPE CheckNotSupported(VARIANT value, BOOL* isNotSupported) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReservedNotSupportedValue(IUnknown** notSupportedValue) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReservedMixedAttributeValue(IUnknown** mixedAttributeValue) = 0;
  // childId is 0 (CHILDID_SELF) for the accessible object itself; other values name a simple child
  // that has no object of its own.
  virtual HRESULT STDMETHODCALLTYPE ElementFromIAccessible(::IAccessible* accessible, int childId,
                                                           IUIAutomationElement** element) = 0;
  virtual HRESULT STDMETHODCALLTYPE ElementFromIAccessibleBuildCache(::IAccessible* accessible, int childId,
                                                                     IUIAutomationCacheRequest* cacheRequest,
                                                                     IUIAutomationElement** element) = 0;
};

// The control patterns.

struct IUIAutomationInvokePattern : public ::IUnknown {
  // Passed as riid to GetCurrentPatternAs or GetCachedPatternAs together with the matching pattern
  // id; the other pattern interfaces are obtained in the same way.
  static constexpr IID iid = {0xfb377fbe, 0x8ea6, 0x46d5, {0x9c, 0x73, 0x64, 0x99, 0x64, 0x2d, 0x30, 0x59}};
  // Success means the request was accepted, not that its effect is complete, so look at the UI
  // again before relying on the result.
  virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};

// The container's side of selection: it reports which items are selected but cannot change them.
// Changes go through IUIAutomationSelectionItemPattern on the items.
struct IUIAutomationSelectionPattern : public ::IUnknown {
  static constexpr IID iid = {0x5ed5202e, 0xb2ac, 0x47a6, {0xb6, 0x38, 0x4b, 0x0b, 0xf1, 0x40, 0xd7, 0x8e}};
  virtual HRESULT STDMETHODCALLTYPE GetCurrentSelection(IUIAutomationElementArray** retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentCanSelectMultiple(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentIsSelectionRequired(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCachedSelection(IUIAutomationElementArray** retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedCanSelectMultiple(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedIsSelectionRequired(BOOL* retVal) = 0;
};

struct IUIAutomationValuePattern : public ::IUnknown {
  static constexpr IID iid = {0xa94cd8b1, 0x0844, 0x4cd6, {0x9d, 0x2d, 0x64, 0x05, 0x37, 0xab, 0x39, 0xe9}};
  // Needs a real BSTR, from SysAllocString for example, because the length is stored in front of
  // the text; a cast wide string lacks it. The caller still frees the string, and a read-only
  // element refuses the call.
  virtual HRESULT STDMETHODCALLTYPE SetValue(BSTR val) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentValue(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentIsReadOnly(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedValue(BSTR* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedIsReadOnly(BOOL* retVal) = 0;
};

// Maximum comes before Minimum and LargeChange before SmallChange. These getters share one
// signature, so swapping two lines would still compile and silently return the wrong number.
struct IUIAutomationRangeValuePattern : public ::IUnknown {
  static constexpr IID iid = {0x59213f4f, 0x7346, 0x49e5, {0xb1, 0x20, 0x80, 0x55, 0x59, 0x87, 0xa1, 0x48}};
  // The value must lie between the element's minimum and maximum: with a range of 0 to 100, 101 is
  // refused and not clamped. Read the limits first.
  virtual HRESULT STDMETHODCALLTYPE SetValue(double val) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentValue(double* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentIsReadOnly(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentMaximum(double* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentMinimum(double* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentLargeChange(double* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentSmallChange(double* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedValue(double* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedIsReadOnly(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedMaximum(double* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedMinimum(double* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedLargeChange(double* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedSmallChange(double* retVal) = 0;
};

struct IUIAutomationExpandCollapsePattern : public ::IUnknown {
  static constexpr IID iid = {0x619be086, 0x1f4e, 0x4ee4, {0xba, 0xfa, 0x21, 0x01, 0x28, 0x73, 0x87, 0x30}};
  // Fails on a leaf node, so read the state before calling.
  virtual HRESULT STDMETHODCALLTYPE Expand() = 0;
  virtual HRESULT STDMETHODCALLTYPE Collapse() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentExpandCollapseState(ExpandCollapseState* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedExpandCollapseState(ExpandCollapseState* retVal) = 0;
};

struct IUIAutomationSelectionItemPattern : public ::IUnknown {
  static constexpr IID iid = {0xa8efa66a, 0x0fda, 0x421a, {0x91, 0x94, 0x38, 0x02, 0x1f, 0x35, 0x78, 0xea}};
  // Select makes this item the only selected one, while AddToSelection and RemoveFromSelection
  // leave the other items as they are. A container that allows a single selection can refuse
  // AddToSelection when another item is already selected.
  virtual HRESULT STDMETHODCALLTYPE Select() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentIsSelected(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentSelectionContainer(IUIAutomationElement** retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedIsSelected(BOOL* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedSelectionContainer(IUIAutomationElement** retVal) = 0;
};

struct IUIAutomationTogglePattern : public ::IUnknown {
  static constexpr IID iid = {0x94cf8058, 0x9b8d, 0x4ab9, {0x8b, 0xfd, 0x4c, 0xd0, 0xa3, 0x3c, 0x8c, 0x70}};
  // Moves to the next state and takes no target, so reaching a given state means reading, toggling
  // and reading again. The cycle is On, Off, Indeterminate where the third is supported: from
  // Indeterminate, Off takes two calls.
  virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentToggleState(ToggleState* retVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CachedToggleState(ToggleState* retVal) = 0;
};

struct IUIAutomationScrollItemPattern : public ::IUnknown {
  static constexpr IID iid = {0xb488300f, 0xd015, 0x4f19, {0x9c, 0x29, 0xbb, 0x59, 0x5e, 0x36, 0x45, 0xef}};
  // Scrolling moves the element on screen, so a bounding rectangle or clickable point read earlier
  // is out of date and must be read again.
  virtual HRESULT STDMETHODCALLTYPE ScrollIntoView() = 0;
};

}  // namespace tinkerly::uia
