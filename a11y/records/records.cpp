/*
 * Translates enum values to words and back through constant tables. The numeric value of an
 * enumerator is its index, so each table must keep the order of its enum. Lookups by value check
 * the range and return an empty result outside it; lookups by word scan the table and turn the
 * index back into the enum.
 */
#include "a11y/records/records.hpp"

#include <array>

namespace tinkerly::a11y {
namespace {

// A new Action needs a higher action_count and its word at the same position; with a word too few,
// the last entry would be empty without a compile error.
constexpr std::array<std::string_view, action_count> action_words = {
    "invoke", "toggle", "select", "set_value", "expand", "collapse", "focus", "scroll", "increment", "decrement",
};

constexpr std::array<std::string_view, 9> app_keys = {
    "settings", "control_panel", "device_manager", "system_settings", "safari", "chrome", "edge", "firefox", "app",
};

// Same order as app_keys, since one AppKind value indexes both.
constexpr std::array<std::string_view, 9> app_names = {
    "Settings", "Control Panel", "Device Manager", "System Settings", "Safari", "Chrome", "Edge", "Firefox", "the app",
};

constexpr std::array<std::string_view, 15> role_words = {
    "button", "toggle", "radio",     "text field", "link", "item",   "list box", "slider",
    "tab",    "tree item", "menu item", "text",    "heading", "window", "group",
};

// Covers values 0 to 10, the same range as is_actionable, so Text (11) and the kinds after it get
// no letter.
constexpr std::array<char, 11> ref_letters = {'b', 'c', 'r', 't', 'l', 'i', 'x', 's', 'a', 'e', 'm'};

}  // namespace

std::string_view action_word(Action action) {
  auto i = static_cast<std::size_t>(action);
  return i < action_words.size() ? action_words[i] : std::string_view{};
}

std::optional<Action> action_from_word(std::string_view word) {
  for (std::size_t i = 0; i < action_words.size(); ++i) {
    // "set_value" is found at index 3, which is Action::SetValue.
    if (action_words[i] == word) return static_cast<Action>(i);
  }
  return std::nullopt;
}

std::string_view app_key(AppKind kind) {
  auto i = static_cast<std::size_t>(kind);
  return i < app_keys.size() ? app_keys[i] : std::string_view{};
}

std::string_view app_display_name(AppKind kind) {
  auto i = static_cast<std::size_t>(kind);
  return i < app_names.size() ? app_names[i] : std::string_view{};
}

std::optional<AppKind> app_kind_from_key(std::string_view key) {
  // AppKind::None can't come out of this, because its value 255 is far past the last index, 8.
  for (std::size_t i = 0; i < app_keys.size(); ++i) {
    if (app_keys[i] == key) return static_cast<AppKind>(i);
  }
  return std::nullopt;
}

std::string_view role_word(ElementKind kind) {
  auto i = static_cast<std::size_t>(kind);
  return i < role_words.size() ? role_words[i] : std::string_view{};
}

std::optional<char> ref_letter(ElementKind kind) {
  auto i = static_cast<std::size_t>(kind);
  if (i < ref_letters.size()) return ref_letters[i];
  return std::nullopt;
}

}  // namespace tinkerly::a11y
