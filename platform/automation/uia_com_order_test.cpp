// Our UI Automation interface declarations against a second declaration of them: the header MinGW's widl makes
// from Wine's IDL in the build folder. Every method of every interface both declare must sit in the same
// vtable slot, with the same number and sizes of parameters, and no interface of ours may have more slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/automation/uia_com.hpp"
#include "widl/uiautomationclient.h"

namespace {

// A pointer to a virtual member in the Itanium C++ ABI, which g++ uses here too: one more than the byte offset
// of the function's slot in the vtable.
template <class M>
long slot_of(M member) {
  struct Representation {
    std::ptrdiff_t ptr, adj;
  };
  static_assert(sizeof(M) == sizeof(Representation));
  Representation r;
  std::memcpy(&r, &member, sizeof r);
  if ((r.ptr & 1) == 0) return -1;  // not virtual
  return static_cast<long>((r.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

// A parameter's size, and for a pointer to a number, an enumeration or a pointer, also what it points to (an
// int* where a double* belongs). Interfaces are told apart by slot, not here.
template <class T>
constexpr std::size_t size_of_parameter() {
  std::size_t size = sizeof(T) * 1000;
  if constexpr (std::is_pointer_v<T>) {
    using P = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (std::is_arithmetic_v<P> || std::is_enum_v<P> || std::is_pointer_v<P>) size += sizeof(P);
  }
  return size;
}

// The parameter sizes of a method, the return type's first.
template <class M>
struct Shape;
template <class R, class C, class... A>
struct Shape<R (C::*)(A...)> {
  static std::vector<std::size_t> sizes() { return {sizeof(R), size_of_parameter<A>()...}; }
};
template <class M>
std::vector<std::size_t> shape_of(M) {
  return Shape<M>::sizes();
}

// The first virtual after the interface's own: its slot is the interface's slot count.
template <class I>
struct Probe : I {
  virtual void after_last_slot();
};

bool same_guid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Findings {
  std::vector<std::string> covered, not_covered, faults;
  // Ours inherit these three from the system's IUnknown; the second header must have them first.
  void unknown(const char* iface, std::string method, long index) {
    const long expected = method == "QueryInterface" ? 0 : method == "AddRef" ? 1 : 2;
    if (index != expected) faults.push_back(std::string(iface) + "::" + method + " is not in IUnknown's slot");
  }
  void slot(const char* iface, const char* method, long expected, long ours, long theirs) {
    if (theirs != expected) {
      faults.push_back(std::string(iface) + "::" + method + ": the second header has it in slot " +
                       std::to_string(theirs) + ", its own table says " + std::to_string(expected));
    }
    if (ours != expected) {
      faults.push_back(std::string(iface) + "::" + method + " is in slot " + std::to_string(ours) +
                       " of ours, slot " + std::to_string(expected) + " of the second header");
    }
  }
};

Findings compare() {
  Findings f;
#define UIA_COVERED(I)                                                                              \
  f.covered.push_back(#I);                                                                          \
  if (!same_guid(tinkerly::uia::I::iid, __uuidof(::I))) f.faults.push_back(#I ": another IID");
#define UIA_NOT_COVERED(I) f.not_covered.push_back(#I);
#define UIA_UNKNOWN_SLOT(I, index, M) f.unknown(#I, #M, index);
#define UIA_SLOT(I, index, M)                                                                   \
  f.slot(#I, #M, index, slot_of(&tinkerly::uia::I::M), slot_of(&::I::M));                       \
  if (shape_of(&tinkerly::uia::I::M) != shape_of(&::I::M)) {                                    \
    f.faults.push_back(#I "::" #M ": other parameters (count or sizes)");                       \
  }
#define UIA_SLOT_COUNT(I, n)                                                                    \
  if (slot_of(&Probe<tinkerly::uia::I>::after_last_slot) != n) {                                \
    f.faults.push_back(#I ": ours has " +                                                       \
                       std::to_string(slot_of(&Probe<tinkerly::uia::I>::after_last_slot)) +     \
                       " slots, the second header " #n);                                        \
  }
#include "uia_widl_slots.inc"
#undef UIA_COVERED
#undef UIA_NOT_COVERED
#undef UIA_UNKNOWN_SLOT
#undef UIA_SLOT
#undef UIA_SLOT_COUNT
  return f;
}

TEST(UiaComOrder, EveryInterfaceBothDeclareHasTheSameSlots) {
  const Findings f = compare();
  EXPECT_EQ(f.faults, std::vector<std::string>{});
  // The interfaces the layer leans on most must be among those checked.
  for (const char* needed : {"IUIAutomation", "IUIAutomationElement", "IUIAutomationElementArray",
                             "IUIAutomationCacheRequest", "IUIAutomationCondition"}) {
    EXPECT_NE(std::find(f.covered.begin(), f.covered.end(), needed), f.covered.end()) << needed;
  }
  std::string unchecked;
  for (const auto& name : f.not_covered) unchecked += " " + name;
  std::printf("checked %zu interfaces; declared by us only:%s\n", f.covered.size(), unchecked.c_str());
}

TEST(UiaComOrder, TheAutomationClassIsTheSame) {
  EXPECT_TRUE(same_guid(tinkerly::uia::CLSID_CUIAutomation, __uuidof(::CUIAutomation)));
}

}  // namespace
