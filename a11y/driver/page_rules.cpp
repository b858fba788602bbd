/*
 * Decides whether a window may be read and whether an action on one of its elements may go ahead.
 * check_page_allowed judges a window by its title, selected names and address; act_gate judges one
 * action by the element's stored outline line, the driver's target and its snapshot. Both rely on
 * url_matches_page, which picks its test by the prefix of the page text. The credential-prompt
 * check is a separate walk that gathers marks over the element tree. Refusals by forbidden words
 * ask deny_matches, which also counts a search the engine could not finish as a match.
 */
#include "a11y/driver/page_rules.hpp"

#include "a11y/driver/lookups.hpp"
#include "a11y/driver/public_suffix.hpp"
#include "a11y/outline/outline_text.hpp"
#include "a11y/rules/fold.hpp"
#include "a11y/rules/patterns.hpp"

namespace tinkerly::a11y {
namespace {

constexpr std::string_view page_not_allowed_message =
    "This page is about passwords, accounts, payment, privacy or security: Tinkerly leaves it to the user. Go "
    "back or give the user steps.";

A11yError page_not_allowed() { return {code::page_not_allowed, std::string(page_not_allowed_message)}; }

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool any_matches(const Pattern& pattern, const std::vector<std::string>& texts) {
  for (const auto& t : texts) {
    if (pattern.deny_matches(t)) return true;
  }
  return false;
}

std::string_view trim_ascii_space(std::string_view s) { return trim_white(s); }

}  // namespace

// With no slash, find gives npos and substr keeps the whole rest. The case is kept, so
// url_matches_page relies on a page text whose host is already lower case.
std::optional<std::string> site_host(std::string_view page) {
  if (!page.starts_with("site:")) return std::nullopt;
  std::string_view rest = page.substr(5);
  return std::string(rest.substr(0, rest.find('/')));
}

std::optional<std::string> router_address(std::string_view page) {
  if (!page.starts_with("router:")) return std::nullopt;
  std::string_view rest = page.substr(7);
  return std::string(rest.substr(0, rest.find_first_of(":/")));
}

std::string base_domain(std::string_view host) {
  if (const auto* list = PublicSuffixList::system()) {
    if (auto domain = list->registrable_domain(host)) return *domain;
  }
  return std::string(host);
}

bool url_matches_page(std::string_view raw_address, std::string_view page) {
  std::string_view address = trim_ascii_space(raw_address);
  if (auto router = router_address(page)) {
    std::string_view rest;
    if (address.starts_with("http://")) {
      rest = address.substr(7);
    } else if (address.starts_with("https://")) {
      rest = address.substr(8);
    }
    return rest.substr(0, rest.find_first_of("/?:#")) == *router;
  }
  if (auto site = site_host(page)) {
    if (!address.starts_with("https://")) return false;
    std::string authority = ascii_lower(address.substr(8, address.substr(8).find_first_of("/?#")));
    if (auto at = authority.find('@'); at != std::string::npos) authority.erase(0, at + 1);
    std::string host = authority.substr(0, authority.find(':'));
    if (host == *site) return true;
    std::string base = base_domain(*site);
    // The added dot keeps the match on a label boundary: for example.com, other.example.com passes
    // and evil-example.com does not.
    return host == base || (host.size() > base.size() && host.ends_with("." + base));
  }
  // A page text without either prefix, the empty one included, means the browser's settings, so
  // "camera" and "" accept the same addresses.
  return BROWSER_SETTINGS_URL().matches(address);
}

bool is_browser_target(const Target& target) { return is_browser(target.kind); }

bool private_words_absent(std::string_view title, const std::vector<std::string>& texts) {
  if (PRIVATE_SETTINGS_WORDS().deny_matches(title)) return false;
  return !any_matches(PRIVATE_SETTINGS_WORDS(), texts);
}

std::optional<A11yError> check_page_allowed(const std::optional<Target>& target, const Element& window) {
  std::vector<std::string> selected;
  collect_selected_names(window, selected);
  for (auto& name : selected) name = std::string(trim_white(name));
  const std::string& title = window.name;

  if (!target || !is_browser(target->kind)) {
    if (!private_words_absent(title, selected)) return page_not_allowed();
    // Only the selected names of an app face this second word list; its title is judged by the
    // first list alone.
    if (target && target->kind == AppKind::App && any_matches(SECRET_WORDS(), selected)) return page_not_allowed();
    return std::nullopt;
  }

  const std::string& page = target->text;
  std::string browser(app_display_name(target->kind));
  // A window without an address is refused like one with a wrong address. The checks below
  // dereference the link and depend on this one.
  if (!window.link || !url_matches_page(*window.link, page)) {
    std::string place = page.starts_with("site:") ? *site_host(page) : browser + "'s settings";
    return A11yError{code::off_site, browser + " shows another page than " + place +
                                         ": Tinkerly reads only the website the user named and the browser's "
                                         "settings. Open it again or give the user steps."};
  }
  // Router pages skip the word checks below, so a selected "Password" tab does not block them;
  // act_gate still judges the presses made there.
  if (page.starts_with("router:")) return std::nullopt;
  if (BROWSER_SECRET_PAGE().deny_matches(*window.link)) return page_not_allowed();
  if (BROWSER_SETTINGS_URL().matches(*window.link)) return std::nullopt;
  if (any_matches(SECRET_WORDS(), selected)) return page_not_allowed();
  return std::nullopt;
}

// Runs the refusals first and then sorts what is left into a consent record or no change. Role
// word and label come from the stored line of the entry; element_id only serves to find the
// element and its ancestors in the snapshot.
Result<std::optional<Json>> act_gate(const Driver& driver, std::string_view element_id, Action action,
                                     const std::optional<std::string>& value, const RefEntry& entry) {
  auto line = parse_outline_line(entry.line);
  std::string word = line ? line->role : std::string();
  std::string label = line ? line->name : std::string();
  if (label == "[account]") label.clear();
  const std::optional<std::string> target_text =
      driver.open_target ? std::optional<std::string>(driver.open_target->text) : std::nullopt;
  const bool read_only = driver.read_only;
  const bool press = action == Action::Invoke || action == Action::Toggle || action == Action::Select;
  const bool router_page = target_text && target_text->starts_with("router:");

  // Comes before the general refusal so that a label both patterns match gets the router wording.
  if (router_page && !read_only && press && ROUTER_DANGER_WORDS().deny_matches(label)) {
    return std::unexpected(A11yError{
        code::denied, "Tinkerly never presses \"" + label +
                          "\" on a router page: only restarting the router and its Wi-Fi channel and password are "
                          "Tinkerly's. Give the user steps if it is needed."});
  }
  if (press && IRREVERSIBLE_ACTION().deny_matches(label)) {
    return std::unexpected(A11yError{
        code::denied, "Tinkerly never presses \"" + label +
                          "\" in a browser: sending, buying, deleting, signing in or out and the like are the "
                          "user's. Give the user steps if it is needed."});
  }
  if (action == Action::SetValue && entry.kind == ElementKind::TextField) {
    if (!target_text || target_text->starts_with("site:") || !SEARCH_WORDS().matches(label)) {
      return std::unexpected(A11yError{
          code::no_typing, "Tinkerly types nothing into web pages: only the browser's settings search box takes words."});
    }
  }

  // The path points into driver.snapshot, so the snapshot must not be replaced while it is in use.
  // Without a path neither list_box nor in_popup is set, and an Item gives no record.
  std::optional<std::vector<const Element*>> path;
  if (driver.snapshot) path = element_path(*driver.snapshot, element_id);
  if (path) {
    const Element& element = *path->back();
    if (entry.kind == ElementKind::Link && element.link && element.link->size() >= 4 &&
        element.link->starts_with("http") && target_text && !url_matches_page(*element.link, *target_text)) {
      return std::unexpected(A11yError{
          code::off_site, "That link leads to another website: Tinkerly stays on the site the user named."});
    }
  }
  const Element* list_box = nullptr;
  bool in_popup = false;
  if (path) {
    // The test runs before the decrement, so the body starts at the parent and ends at the root:
    // with window, list box and item it sees index 1, then 0. The nearest list box wins.
    for (std::size_t i = path->size() - 1; i-- > 0;) {
      if ((*path)[i]->kind == ElementKind::ListBox) {
        list_box = (*path)[i];
        break;
      }
    }
    if (!list_box) {
      for (std::size_t i = 0; i + 1 < path->size(); ++i) {
        if (POPUP_ROLE().matches((*path)[i]->role)) in_popup = true;
      }
    }
  }

  // These actions need no consent, and in read-only mode none does. The exit stands after the
  // refusals so that it cannot skip them.
  if (action == Action::Expand || action == Action::Collapse || action == Action::Focus ||
      action == Action::Scroll || read_only) {
    return std::optional<Json>();
  }
  std::string kind;
  // A kind left empty means no consent is needed. An Item counts as a choice only inside a list
  // box or popup, and a Button only with a confirm label, or a restart label on a router page.
  switch (entry.kind) {
    case ElementKind::Toggle: kind = "toggle"; break;
    case ElementKind::Radio:
    case ElementKind::MenuItem: kind = "choose"; break;
    case ElementKind::Item:
      if ((action == Action::Invoke || action == Action::Select) && (list_box || in_popup)) kind = "choose";
      break;
    case ElementKind::ListBox:
    case ElementKind::Slider:
      if (action == Action::SetValue || action == Action::Increment || action == Action::Decrement) kind = "value";
      break;
    case ElementKind::Button:
      if (action == Action::Invoke &&
          (CONFIRM_BUTTON().matches(label) || (router_page && RESTART_WORDS().matches(label)))) {
        kind = "click";
      }
      break;
    default: break;
  }
  if (kind.empty()) return std::optional<Json>();

  // "on" holds the state before the action: true for 1, null for 2 or a line that did not parse,
  // false otherwise.
  Json record = {{"kind", kind},
                 {"word", word},
                 {"label", label},
                 {"action", std::string(action_word(action))},
                 {"value", value ? Json(*value) : Json(nullptr)},
                 {"on", line && line->toggle != 2 ? Json(line->toggle == 1) : Json(nullptr)}};
  // Follows the list box from id to ref to entry to parsed line; if one step fails, the record
  // goes out without the three combo keys. "before" is the value shown in the last outline, so it
  // predates the choice.
  if (kind == "choose" && list_box && driver.last_outline) {
    if (auto combo_ref = ref_for_id(driver.refs, list_box->id)) {
      if (auto combo_entry = ref_entry(driver.last_outline->refs, *combo_ref)) {
        if (auto combo_line = parse_outline_line(combo_entry->line)) {
          record["combo"] = combo_line->name;
          record["combo_ref"] = *combo_ref;
          record["before"] = combo_line->value ? Json(*combo_line->value) : Json(nullptr);
        }
      }
    }
  }
  return std::optional<Json>(std::move(record));
}

bool is_auth_prompt_text(std::string_view text, bool in_dialog) {
  if (AUTH_PROMPT_TEXT().deny_matches(trim_white(text))) return true;
  // These words count only inside a dialog, so an ordinary settings row saying "Use Touch ID"
  // raises no alarm.
  return in_dialog && to_lower_full(text).find("touch id") != std::string::npos;
}

// The dialog flag goes down by value and affects only the subtree of that dialog, while marks are
// shared by the whole walk. A true result ends the walk early, so the marks are complete only
// after false.
bool element_is_auth_prompt(const Element& element, bool in_dialog, AuthMarks& marks) {
  bool dialog = in_dialog || is_dialog_role(element.role);
  if (element.password) marks.password = true;
  if (element.kind == ElementKind::Button && UNLOCK_BUTTON().deny_matches(trim_white(element.name))) marks.unlock = true;
  if (is_auth_prompt_text(element.name, dialog)) return true;
  if (element.value && is_auth_prompt_text(*element.value, dialog)) return true;
  for (const auto& child : element.children) {
    if (element_is_auth_prompt(child, dialog, marks)) return true;
  }
  return false;
}

bool window_shows_auth_prompt(const Element& window) {
  AuthMarks marks;
  if (element_is_auth_prompt(window, false, marks)) return true;
  // A password field alone is not a prompt; an unlock button must be in the same window, though it
  // may sit in another branch.
  return marks.password && marks.unlock;
}

A11yError needs_auth_error() {
  return {code::needs_auth,
          "macOS is asking for the user's Touch ID or password to allow this: Tinkerly never reads or operates that "
          "prompt. It stays open for the user."};
}

bool is_restart_text(std::string_view text) { return RESTART_WORDS().deny_matches(text); }
bool is_confirm_button_text(std::string_view text) { return CONFIRM_BUTTON().matches(text); }
bool is_refresh_button_text(std::string_view text) { return REFRESH_BUTTON().matches(text); }
// Wider than the press refusal in act_gate, which does not ask DISCARD_ACTION.
bool is_irreversible_text(std::string_view text) {
  return IRREVERSIBLE_ACTION().deny_matches(text) || DISCARD_ACTION().deny_matches(text);
}

std::optional<std::string> ref_for_id(const RefRegistry& refs, std::string_view id) {
  auto it = refs.ref_by_id.find(std::string(id));
  if (it == refs.ref_by_id.end()) return std::nullopt;
  return it->second;
}

std::optional<RefEntry> ref_entry(const RefMap& refs, std::string_view ref) {
  auto it = refs.find(std::string(ref));
  if (it == refs.end()) return std::nullopt;
  return it->second;
}

// A missing or non-array "menu" gives nothing, while an empty array gives an empty list, so
// callers can tell the two apart. Entries that are not strings are dropped: ["View", 5, "Zoom"]
// gives View and Zoom.
std::optional<std::vector<std::string>> menu_steps(const Json& record) {
  if (!record.is_object()) return std::nullopt;
  auto it = record.find("menu");
  if (it == record.end() || !it->is_array()) return std::nullopt;
  std::vector<std::string> steps;
  for (const auto& step : *it) {
    if (step.is_string()) steps.push_back(step.get<std::string>());
  }
  return steps;
}

}  // namespace tinkerly::a11y
