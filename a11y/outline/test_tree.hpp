/*
 * Builds Element trees in nested expressions. Each free function starts an E with a kind, a name
 * and the actions that suit it; chained setters then change that E in place, and kids() copies
 * finished children into it. The result turns into an Element by itself where one is expected. Ids
 * come from one counter shared by all builders, so they depend on how many elements were built
 * before.
 */
#pragma once
// Small builders for element trees in tests.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "a11y/records/records.hpp"

namespace tinkerly::a11y::test_tree {

// The static in an inline function is one object for the whole program, so ids stay distinct even
// when several test sources include this header.
inline int& next_id() {
  static int id = 0;
  return id;
}

struct E {
  Element e;

  E(ElementKind kind, std::string name) {
    e.kind = kind;
    e.name = std::move(name);
    // The counter goes up before use, so the first element gets "42.1".
    e.id = "42." + std::to_string(++next_id());
    if (is_actionable(kind)) e.actions = {Action::Invoke};
  }
  E& id(std::string v) { e.id = std::move(v); return *this; }
  E& role(std::string v) { e.role = std::move(v); return *this; }
  E& value(std::string v) { e.value = std::move(v); return *this; }
  E& on() { e.toggle = state_on; return *this; }
  E& off() { e.toggle = state_off; return *this; }
  E& expanded() { e.expand = state_on; return *this; }
  E& collapsed() { e.expand = state_off; return *this; }
  E& selected() { e.selected = state_on; return *this; }
  E& disabled() { e.disabled = true; return *this; }
  E& password() { e.password = true; return *this; }
  E& actions(std::vector<Action> v) { e.actions = std::move(v); return *this; }
  // Appends, so a second call adds to the children of the first. Elements of an initializer_list
  // are const and can only be copied; later changes to a child's builder do not reach the tree.
  E& kids(std::initializer_list<E> children) {
    for (const auto& c : children) e.children.push_back(c.e);
    return *this;
  }
  // Implicit on purpose, so that a builder chain can be passed straight to a function that takes a
  // const Element&.
  operator Element() const { return e; }  // NOLINT: builder
};

inline E window(std::string title) { return E(ElementKind::Window, std::move(title)); }
inline E button(std::string name) { return E(ElementKind::Button, std::move(name)); }
// actions() replaces the Invoke that the constructor gives to actionable kinds; it does not add to
// it.
inline E toggle(std::string name) { return E(ElementKind::Toggle, std::move(name)).actions({Action::Toggle}); }
inline E radio(std::string name) { return E(ElementKind::Radio, std::move(name)).actions({Action::Select}); }
inline E field(std::string name) { return E(ElementKind::TextField, std::move(name)).actions({Action::SetValue}); }
inline E link(std::string name) { return E(ElementKind::Link, std::move(name)); }
inline E item(std::string name) { return E(ElementKind::Item, std::move(name)).actions({Action::Select}); }
inline E list_box(std::string name) { return E(ElementKind::ListBox, std::move(name)).actions({Action::Expand}); }
inline E slider(std::string name) { return E(ElementKind::Slider, std::move(name)).actions({Action::SetValue}); }
inline E tab(std::string name) { return E(ElementKind::Tab, std::move(name)).actions({Action::Select}); }
inline E tree_item(std::string name) { return E(ElementKind::TreeItem, std::move(name)).actions({Action::Expand}); }
inline E menu_item(std::string name) { return E(ElementKind::MenuItem, std::move(name)); }
inline E text(std::string name) { return E(ElementKind::Text, std::move(name)); }
inline E heading(std::string name) { return E(ElementKind::Heading, std::move(name)); }
inline E group(std::string name) { return E(ElementKind::Group, std::move(name)); }
inline E dialog(std::string name) { return E(ElementKind::Window, std::move(name)).role("AXDialog"); }

}  // namespace tinkerly::a11y::test_tree
