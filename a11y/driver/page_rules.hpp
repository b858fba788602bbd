#pragma once
// What the driver may show and do: the page check of every read, the gate of a press or typing on a browser
// page, the credential-prompt detector, and the small page and text helpers they use.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "a11y/driver/driver.hpp"
#include "a11y/outline/outline.hpp"
#include "a11y/records/records.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::a11y {

// Nothing when the window may be shown; page_not_allowed or off_site otherwise.
std::optional<A11yError> check_page_allowed(const std::optional<Target>& target, const Element& window);

// Whether a web address belongs to a browser page text ("router:...", "site:...", or the browser's settings).
bool url_matches_page(std::string_view address, std::string_view page);
std::optional<std::string> site_host(std::string_view page);
std::optional<std::string> router_address(std::string_view page);
// The domain whose hosts a "site:" page also accepts: the registrable domain of the host (public suffix
// list); the host itself when it is a public suffix or the list is missing.
std::string base_domain(std::string_view host);
bool is_browser_target(const Target& target);

bool private_words_absent(std::string_view title, const std::vector<std::string>& texts);

// Refusal, no change (nullopt), or the confirm record of a change that needs the user's consent.
Result<std::optional<Json>> act_gate(const Driver& driver, std::string_view element_id, Action action,
                                     const std::optional<std::string>& value, const RefEntry& entry);

bool is_auth_prompt_text(std::string_view text, bool in_dialog);
struct AuthMarks {
  bool password = false;
  bool unlock = false;
};
bool element_is_auth_prompt(const Element& element, bool in_dialog, AuthMarks& marks);
bool window_shows_auth_prompt(const Element& window);
A11yError needs_auth_error();

bool is_restart_text(std::string_view text);
bool is_confirm_button_text(std::string_view text);
bool is_refresh_button_text(std::string_view text);
bool is_irreversible_text(std::string_view text);

std::optional<std::string> ref_for_id(const RefRegistry& refs, std::string_view id);
std::optional<RefEntry> ref_entry(const RefMap& refs, std::string_view ref);
std::optional<std::vector<std::string>> menu_steps(const Json& record);

inline bool is_dialog_role(std::string_view role) {
  return role == "AXSystemDialog" || role == "AXDialog" || role == "AXSheet";
}

}  // namespace tinkerly::a11y
