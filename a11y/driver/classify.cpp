#include "a11y/driver/classify.hpp"

#include <array>
#include <charconv>
#include <span>

#include "a11y/backend/worker.hpp"
#include "a11y/driver/protocol.hpp"
#include "a11y/rules/fold.hpp"
#include "a11y/rules/patterns.hpp"

namespace tinkerly::a11y {
namespace {

constexpr std::array<std::string_view, 6> offered_keys = {"settings", "control_panel", "device_manager",
                                                          "chrome",   "edge",          "firefox"};
constexpr std::string_view permission_words[] = {"camera", "microphone", "notifications", "popups", "location"};
constexpr std::string_view example_host = "support.microsoft.com";

std::string joined(std::span<const std::string_view> words) {
  std::string out;
  for (auto w : words) {
    if (!out.empty()) out += ", ";
    out += w;
  }
  return out;
}

// Changes A to Z only, so the result doesn't depend on the locale and other bytes pass through
// untouched.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view strip_trailing_slashes(std::string_view s) {
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return s;
}

// Four dot-separated decimal numbers in a private range (10/8, 172.16/12, 192.168/16).
bool is_private_ipv4(std::string_view host) {
  int parts[4];
  std::size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    std::size_t end = i < 3 ? host.find('.', pos) : host.size();
    if (end == std::string_view::npos || end == pos) return false;
    std::string_view digits = host.substr(pos, end - pos);
    if (digits.size() > 3) return false;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
    }
    std::from_chars(digits.data(), digits.data() + digits.size(), parts[i]);
    if (parts[i] > 255) return false;
    pos = end + 1;
  }
  return parts[0] == 10 || (parts[0] == 172 && parts[1] >= 16 && parts[1] <= 31) ||
         (parts[0] == 192 && parts[1] == 168);
}

std::string not_a_page(std::string_view page, std::string_view app_name) {
  return "\"" + cut_input(page) + "\" is not a page of " + std::string(app_name) + " Tinkerly can open.";
}

// The name passes three gates in order: its form, the apps that have a key of their own, and the
// blocked apps. An app with its own key is turned away here so that it can't be opened around the
// page rules of that key.
std::expected<Target, std::string> classify_app(std::string_view name) {
  if (!valid_app_name(name)) return std::unexpected("Name one installed app as the user calls it (no paths, websites or commands).");
  for (const auto& rule : APP_KINDS()) {
    if (!rule.pattern.matches(name)) continue;
    // These two kinds are not among offered_keys, so pointing the caller to their key would lead
    // nowhere. The loop goes on, and the name must still pass the blocked-app check.
    if (rule.kind == AppKind::SystemSettings || rule.kind == AppKind::Safari) continue;
    return std::unexpected(std::string(name) + " is opened as app " + std::string(app_key(rule.kind)) +
                           " (its own rules).");
  }
  if (auto message = blocked_app_message(name)) return std::unexpected(std::string(*message));
  return Target{AppKind::App, std::string(name)};
}

// Tries the router form, then a website, then the bare browser, then a permission word; what is
// left is refused.
std::expected<Target, std::string> classify_browser(AppKind kind, std::string_view page) {
  // The home router, named by its private address.
  std::string_view rest;
  bool router_form = page.starts_with("router:") || page.starts_with("http://");
  if (router_form) {
    // Both prefixes are 7 characters long, so one cut serves for either.
    rest = page.substr(7);
    std::string_view host = rest.substr(0, rest.find('/'));
    host = host.substr(0, host.find(':'));
    if (is_private_ipv4(host)) {
      rest = strip_trailing_slashes(rest);
      if (!ROUTER_ADDRESS().matches(rest)) {
        return std::unexpected("\"" + cut_input(rest) +
                               "\" is not a router page Tinkerly can open (router:<the gateway's address>/<path>).");
      }
      return Target{kind, "router:" + std::string(rest)};
    }
  }
  // A website, https only.
  if (page.starts_with("site:") || page.starts_with("https://")) {
    rest = strip_trailing_slashes(page.substr(page.starts_with("site:") ? 5 : 8));
    std::string text;
    if (auto slash = rest.find('/'); slash != std::string_view::npos) {
      text = ascii_lower(rest.substr(0, slash)) + "/" + std::string(rest.substr(slash + 1));
    } else {
      text = ascii_lower(rest);
    }
    if (!HOST_NAME().matches(text)) {
      return std::unexpected("\"" + cut_input(text) + "\" is not a website Tinkerly can open (a host name like " +
                             std::string(example_host) + ", https only).");
    }
    return Target{kind, "site:" + text};
  }
  // No page means the browser itself, without a particular page.
  if (page.empty()) return Target{kind, ""};
  for (auto word : permission_words) {
    if (page == word) return Target{kind, std::string(page)};
  }
  return std::unexpected("\"" + cut_input(page) + "\" is not a page of " + std::string(app_display_name(kind)) +
                         " Tinkerly can open: one of " + joined(permission_words) +
                         ", or site:<the website the user named>.");
}

}  // namespace

std::expected<Target, std::string> classify_target(std::string_view /*os_name*/, std::string_view app,
                                                   const std::optional<std::string>& page_text) {
  // The trimmed view points into page_text, so each Target takes its own string copy.
  std::string_view page = trim_white(page_text ? std::string_view(*page_text) : std::string_view());
  if (app == "app") return classify_app(page);

  if (page.starts_with("ms-settings:")) {
    // The prefix is dropped before the checks, so "ms-settings:display" and "display" are judged
    // as the same page.
    page.remove_prefix(12);
  } else if (page.starts_with("x-apple.systempreferences:")) {
    page.remove_prefix(26);
  }
  bool offered = false;
  for (auto key : offered_keys) offered = offered || key == app;
  if (!offered) return std::unexpected("Only these apps may be operated: " + joined(offered_keys) + ".");
  // The dereference relies on the offered_keys test above: a key added to that list must also be
  // known to app_kind_from_key.
  AppKind kind = *app_kind_from_key(app);

  switch (kind) {
    case AppKind::Settings:
      if (!page.empty() && !APP_ID().matches(page)) return std::unexpected(not_a_page(page, "Settings"));
      break;
    case AppKind::ControlPanel:
      if (!page.empty() && !CONTROL_PANEL_NAME().matches(page)) return std::unexpected(not_a_page(page, "Control Panel"));
      break;
    case AppKind::DeviceManager:
      if (!page.empty()) return std::unexpected(not_a_page(page, "Device Manager"));
      break;
    default: return classify_browser(kind, page);
  }
  // Reached only by the three system apps, because the browser case returns from the switch. It
  // runs after the form check, so a well-formed page name can still be refused here.
  if (SETTINGS_SECRET_PAGE().deny_matches(page)) {
    return std::unexpected("Tinkerly does not operate " + std::string(page) +
                           ": passwords, accounts, privacy and security are the user's.");
  }
  return Target{kind, std::string(page)};
}

}  // namespace tinkerly::a11y
