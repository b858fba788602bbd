#pragma once
// The named rule patterns and the two rule tables. Each is compiled once, on first use, and kept for the life
// of the process.

#include <optional>
#include <string_view>
#include <vector>

#include "a11y/records/records.hpp"
#include "a11y/rules/pattern.hpp"

namespace tinkerly::a11y {

const Pattern& OK_BUTTON();
const Pattern& NAV_BUTTON();
const Pattern& APPLY_BUTTON();
const Pattern& POPUP_ROLE();
const Pattern& DONE_BUTTON();
const Pattern& SHEET_EXIT_BUTTON();
const Pattern& CANCEL_BUTTON();
const Pattern& ROUTER_ADDRESS();
const Pattern& HOST_NAME();
const Pattern& APP_ID();
const Pattern& CONTROL_PANEL_NAME();
const Pattern& BROWSER_SECRET_PAGE();
const Pattern& SECRET_WORDS();
const Pattern& SETTINGS_SECRET_PAGE();
const Pattern& PRIVATE_SETTINGS_WORDS();
const Pattern& BROWSER_SETTINGS_URL();
const Pattern& AUTH_PROMPT_TEXT();
const Pattern& UNLOCK_BUTTON();
const Pattern& SEARCH_WORDS();
const Pattern& ROUTER_DANGER_WORDS();
const Pattern& IRREVERSIBLE_ACTION();
const Pattern& RESTART_WORDS();
const Pattern& REFRESH_BUTTON();
const Pattern& COMMIT_WORDS();
const Pattern& LOGIN_BUTTON();
const Pattern& CONFIRM_BUTTON();
const Pattern& PURCHASE_WORDS();
const Pattern& DISCARD_ACTION();
// Pages about privacy and security that are read but never acted on: the firewall applet and the browsers'
// privacy and security settings.
const Pattern& PRIVACY_SECURITY_PAGE();

struct BlockedAppRule {
  Pattern pattern;
  std::string_view message;
};
struct AppKindRule {
  Pattern pattern;
  AppKind kind;
};

// Apps that are never operated, with the refusal message of each rule.
const std::vector<BlockedAppRule>& BLOCKED_APPS();
// App names that stand for one of the built-in kinds.
const std::vector<AppKindRule>& APP_KINDS();

// The message of the first BLOCKED_APPS rule that matches `text`.
std::optional<std::string_view> blocked_app_message(std::string_view text);
// The kind of the first APP_KINDS rule that matches `text`.
std::optional<AppKind> app_kind_of_name(std::string_view text);

}  // namespace tinkerly::a11y
