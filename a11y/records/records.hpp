#pragma once
// Plain records shared by the automation backend and the driver: the error value, the actions, the kinds of
// app and element, the place to open, and the element tree of a read window.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tinkerly::a11y {

// Error codes: the complete set. `A11yError::code` always points at one of these.
namespace code {
inline constexpr std::string_view user_took_control = "user_took_control";
inline constexpr std::string_view bad_request = "bad_request";
inline constexpr std::string_view not_allowed = "not_allowed";
inline constexpr std::string_view denied = "denied";
inline constexpr std::string_view read_only = "read_only";
inline constexpr std::string_view not_supported = "not_supported";
inline constexpr std::string_view not_open = "not_open";
inline constexpr std::string_view stale_ref = "stale_ref";
inline constexpr std::string_view not_found = "not_found";
inline constexpr std::string_view no_window = "no_window";
inline constexpr std::string_view window_gone = "window_gone";
inline constexpr std::string_view needs_auth = "needs_auth";
inline constexpr std::string_view secure_desktop = "secure_desktop";
inline constexpr std::string_view elevated = "elevated";
inline constexpr std::string_view unsupported_action = "unsupported_action";
inline constexpr std::string_view secret_field = "secret_field";
inline constexpr std::string_view no_typing = "no_typing";
inline constexpr std::string_view off_site = "off_site";
inline constexpr std::string_view page_not_allowed = "page_not_allowed";
inline constexpr std::string_view router_password = "router_password";
inline constexpr std::string_view no_login = "no_login";
inline constexpr std::string_view needs_confirm = "needs_confirm";
inline constexpr std::string_view not_saved = "not_saved";
inline constexpr std::string_view not_verified = "not_verified";
inline constexpr std::string_view failed = "failed";
}  // namespace code

// Every code, in the order above (for tests and for checking a code read back from somewhere).
inline constexpr std::string_view all_error_codes[] = {
    code::user_took_control, code::bad_request,  code::not_allowed,        code::denied,
    code::read_only,         code::not_supported, code::not_open,          code::stale_ref,
    code::not_found,         code::no_window,     code::window_gone,       code::needs_auth,
    code::secure_desktop,    code::elevated,      code::unsupported_action, code::secret_field,
    code::no_typing,         code::off_site,      code::page_not_allowed,  code::router_password,
    code::no_login,          code::needs_confirm, code::not_saved,         code::not_verified,
    code::failed,
};

struct A11yError {
  std::string_view code;  // static text: one of `code::*`
  std::string message;    // full English sentence
  friend bool operator==(const A11yError&, const A11yError&) = default;
};

template <class T>
using Result = std::expected<T, A11yError>;

inline std::unexpected<A11yError> a11y_error(std::string_view code, std::string message) {
  return std::unexpected(A11yError{code, std::move(message)});
}

enum class Action : std::uint8_t {
  Invoke = 0,
  Toggle = 1,
  Select = 2,
  SetValue = 3,
  Expand = 4,
  Collapse = 5,
  Focus = 6,
  Scroll = 7,
  Increment = 8,
  Decrement = 9,
};
inline constexpr int action_count = 10;

// "invoke", "toggle", "select", "set_value", "expand", "collapse", "focus", "scroll", "increment", "decrement".
std::string_view action_word(Action action);
// Exact, case-sensitive match of an action word.
std::optional<Action> action_from_word(std::string_view word);

enum class AppKind : std::uint8_t {
  Settings = 0,
  ControlPanel = 1,
  DeviceManager = 2,
  SystemSettings = 3,
  Safari = 4,
  Chrome = 5,
  Edge = 6,
  Firefox = 7,
  App = 8,
  None = 255,  // the driver's "no kind"
};

// The key the service uses ("settings", ..., "app"); empty for a value outside 0..8.
std::string_view app_key(AppKind kind);
// The name used in messages ("Settings", ..., "the app"); empty for a value outside 0..8.
std::string_view app_display_name(AppKind kind);
std::optional<AppKind> app_kind_from_key(std::string_view key);
inline constexpr bool is_browser(AppKind kind) {
  return static_cast<std::uint8_t>(kind) >= 4 && static_cast<std::uint8_t>(kind) <= 7;
}

// A place to open. `text` depends on the kind: a Settings page id, a Control Panel canonical name, empty for
// Device Manager, a browser page ("", a permission word, "router:..." or "site:..."), or an app's name.
struct Target {
  AppKind kind = AppKind::None;
  std::string text;
  friend bool operator==(const Target&, const Target&) = default;
};

enum class ElementKind : std::uint8_t {
  Button = 0,
  Toggle = 1,
  Radio = 2,
  TextField = 3,
  Link = 4,
  Item = 5,
  ListBox = 6,
  Slider = 7,
  Tab = 8,
  TreeItem = 9,
  MenuItem = 10,
  Text = 11,
  Heading = 12,
  Window = 13,
  Group = 14,
};

// "button", "toggle", "radio", "text field", "link", "item", "list box", "slider", "tab", "tree item",
// "menu item", "text", "heading", "window", "group".
std::string_view role_word(ElementKind kind);
// b c r t l i x s a e m for the actionable kinds; none for text, heading, window and group.
std::optional<char> ref_letter(ElementKind kind);
inline constexpr bool is_actionable(ElementKind kind) { return static_cast<std::uint8_t>(kind) <= 10; }

// Tri-state bytes of an element.
inline constexpr std::uint8_t state_off = 0;   // toggle off, collapsed, not selected
inline constexpr std::uint8_t state_on = 1;    // toggle on, expanded, selected
inline constexpr std::uint8_t state_none = 2;  // no such pattern, or not readable

struct Element {
  std::string id;    // runtime id: decimal integers joined by "." ("-" before negative ones)
  std::string name;  // trimmed; empty when the element has no name
  std::vector<Action> actions;
  std::vector<Element> children;
  std::string role;  // ARIA role on the web, else automation id; "AXDialog" for a modal window
  std::optional<std::string> value;
  std::optional<std::string> link;  // a web hyperlink's address; a browser window record's page address
  bool disabled = false;
  bool password = false;
  std::uint8_t toggle = state_none;
  std::uint8_t expand = state_none;
  std::uint8_t selected = state_none;
  ElementKind kind = ElementKind::Group;
  friend bool operator==(const Element&, const Element&) = default;
};

}  // namespace tinkerly::a11y
