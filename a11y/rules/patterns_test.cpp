/*
 * Pins down the rule patterns, the two rule tables and the regex wrapper beneath them with fixed
 * example texts. The first three tests are tables: each row goes through a shared pattern or a
 * lookup function, and the answer is compared with the expected one. The later tests build small
 * patterns of their own to check captures, repeated searches, use from several threads, searches
 * the engine abandons, and a pattern that does not compile. There is no fixture; the tests share
 * only the process-wide patterns and the pool of match blocks, so they can run in any order.
 */
#include "a11y/rules/patterns.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tinkerly::a11y {
namespace {

struct Row {
  // A pointer to the accessor, not to a pattern, so building the table compiles nothing; the
  // pattern is fetched when its row is checked.
  const Pattern& (*pattern)();
  const char* name;
  // Owns its text because some rows build theirs at run time, such as the address followed by 120
  // or 121 letters; a view of such a temporary would dangle once the table is built.
  std::string text;
  bool match;
};
// Expands to two initialisers, the accessor's address and its spelling, so it fills the first two
// fields of Row and depends on their order.
#define P(x) &x, #x

// Matching is a search anywhere in the text, so rows such as "okay" or "Cancel all" show which
// patterns must cover the whole text, while "Search settings" shows one that need not. Near misses
// matter as much as hits: 120 characters after the router address's slash pass and 121 do not.
// When a pattern changes, add a row on each side of the new border.
TEST(Patterns, Table) {
  const Row rows[] = {
      {P(OK_BUTTON), "ok", true},
      {P(OK_BUTTON), "OK", true},
      {P(OK_BUTTON), "ok ", false},
      {P(OK_BUTTON), "okay", false},
      {P(OK_BUTTON), "ok\n", false},  // "$" only at the very end
      {P(NAV_BUTTON), "Weitere Optionen", true},
      {P(NAV_BUTTON), "ЕЩЁ", true},
      {P(NAV_BUTTON), "Zurück", true},
      {P(NAV_BUTTON), "Back up", false},
      {P(APPLY_BUTTON), "ÜBERNEHMEN", true},
      {P(APPLY_BUTTON), "Применить", true},
      {P(POPUP_ROLE), "AXListBox", true},
      {P(POPUP_ROLE), "list box", true},
      {P(POPUP_ROLE), "menubar", false},
      {P(DONE_BUTTON), "Fatto", true},
      {P(DONE_BUTTON), "Готово", true},
      {P(SHEET_EXIT_BUTTON), "SCHLIEẞEN", true},  // capital sharp s folds to ß
      {P(SHEET_EXIT_BUTTON), "SCHLIESSEN", false},
      {P(CANCEL_BUTTON), "Annulla", true},
      {P(CANCEL_BUTTON), "Cancel all", false},
      {P(ROUTER_ADDRESS), "192.168.1.1", true},
      {P(ROUTER_ADDRESS), "192.168.1.1:8080/admin/index.html?x=1", true},
      {P(ROUTER_ADDRESS), "192.168.1.1:8", false},
      {P(ROUTER_ADDRESS), "192.168.1.1/" + std::string(120, 'a'), true},
      {P(ROUTER_ADDRESS), "192.168.1.1/" + std::string(121, 'a'), false},
      {P(ROUTER_ADDRESS), "192.168.1.1\n", false},
      {P(ROUTER_ADDRESS), "192.168.1", false},
      {P(HOST_NAME), "example.com", true},
      {P(HOST_NAME), "sub.example.co.uk/path/x", true},
      {P(HOST_NAME), "Example.com", false},
      {P(HOST_NAME), "localhost", false},
      {P(HOST_NAME), "-bad.com", false},
      {P(APP_ID), "network-wifi", true},
      {P(APP_ID), "-wifi", false},
      {P(APP_ID), std::string(65, 'a'), false},
      {P(CONTROL_PANEL_NAME), "Microsoft.Sound", true},
      {P(CONTROL_PANEL_NAME), "microsoft.Sound", false},
      {P(CONTROL_PANEL_NAME), "Microsoft.S", false},
      {P(BROWSER_SECRET_PAGE), "chrome://settings/passwords", true},
      {P(BROWSER_SECRET_PAGE), "EDGE://settings/syncSetup", true},
      {P(BROWSER_SECRET_PAGE), "about:logins", true},
      {P(BROWSER_SECRET_PAGE), "https://example.com/my-wallet", true},
      {P(BROWSER_SECRET_PAGE), "chrome://settings/content/camera", false},
      {P(SECRET_WORDS), "Zahlungsmethoden", true},
      {P(SECRET_WORDS), "Способы оплаты", true},
      {P(SECRET_WORDS), "Carta di credito", true},
      {P(SECRET_WORDS), "Sound", false},
      {P(SETTINGS_SECRET_PAGE), "signinoptions", true},
      {P(SETTINGS_SECRET_PAGE), "Microsoft.UserAccounts", true},
      {P(SETTINGS_SECRET_PAGE), "network-wifi", false},
      {P(PRIVATE_SETTINGS_WORDS), "Accounts", true},
      {P(PRIVATE_SETTINGS_WORDS), "Datenschutz", true},
      {P(PRIVATE_SETTINGS_WORDS), "Конфиденциальность", true},
      {P(PRIVATE_SETTINGS_WORDS), "Bluetooth & devices", false},
      {P(BROWSER_SETTINGS_URL), "chrome://settings", true},
      {P(BROWSER_SETTINGS_URL), "edge://settings/content", true},
      {P(BROWSER_SETTINGS_URL), "about:preferences#privacy", true},
      {P(BROWSER_SETTINGS_URL), "chrome://settingsx", false},
      {P(BROWSER_SETTINGS_URL), "about:preferencesx", false},
      {P(AUTH_PROMPT_TEXT), "Windows Security is trying to unlock", true},
      {P(AUTH_PROMPT_TEXT), "Use password…", true},
      {P(AUTH_PROMPT_TEXT), "Use password...", true},
      {P(AUTH_PROMPT_TEXT), "Use password later", false},
      {P(AUTH_PROMPT_TEXT), "Inserisci la password di amministratore per consentire l'azione", true},
      {P(AUTH_PROMPT_TEXT), "Systemeinstellungen versucht, die Einstellungen zu entsperren", true},
      {P(AUTH_PROMPT_TEXT), "Приложение хочет внести изменения", true},
      {P(UNLOCK_BUTTON), "Entsperren", true},
      {P(UNLOCK_BUTTON), "Снять защиту", true},
      {P(SEARCH_WORDS), "Search settings", true},
      {P(SEARCH_WORDS), "Поиск", true},
      {P(SEARCH_WORDS), "Suchen", true},
      {P(SEARCH_WORDS), "Einstellungen durchsuchen", false},
      {P(SEARCH_WORDS), "Versuch", false},
      {P(SEARCH_WORDS), "Besucher", false},
      {P(SEARCH_WORDS), "Ricerca", false},
      {P(SEARCH_WORDS), "Cerca impostazioni", true},
      {P(PRIVACY_SECURITY_PAGE), "Microsoft.WindowsFirewall", true},
      {P(PRIVACY_SECURITY_PAGE), "edge://settings/privacy", true},
      {P(PRIVACY_SECURITY_PAGE), "chrome://settings/security", true},
      {P(PRIVACY_SECURITY_PAGE), "about:preferences#privacy", true},
      {P(PRIVACY_SECURITY_PAGE), "chrome://settings/content", false},
      {P(ROUTER_DANGER_WORDS), "Factory Reset", true},
      {P(ROUTER_DANGER_WORDS), "Zurücksetzen", true},
      {P(ROUTER_DANGER_WORDS), "Удалить", true},
      {P(ROUTER_DANGER_WORDS), "Wi-Fi channel", false},
      {P(IRREVERSIBLE_ACTION), "Send", true},
      {P(IRREVERSIBLE_ACTION), "Sign out", true},
      {P(IRREVERSIBLE_ACTION), "Sender", false},
      {P(IRREVERSIBLE_ACTION), "Löschen", true},
      {P(IRREVERSIBLE_ACTION), "УДАЛИТЬ", true},        // Cyrillic word boundaries
      {P(IRREVERSIBLE_ACTION), "удалить все", true},
      {P(IRREVERSIBLE_ACTION), "удалитьь", false},
      {P(IRREVERSIBLE_ACTION), "Condividi", true},
      {P(RESTART_WORDS), "Neu starten", true},
      {P(RESTART_WORDS), "Перезагрузить", true},
      {P(REFRESH_BUTTON), "⟳ Refresh", true},
      {P(REFRESH_BUTTON), "Refresh list", false},
      {P(COMMIT_WORDS), "Save", true},
      {P(COMMIT_WORDS), "Сохранить", true},
      {P(LOGIN_BUTTON), "Log in", true},
      {P(LOGIN_BUTTON), "Weiter >", true},
      {P(LOGIN_BUTTON), "Login help", false},
      {P(CONFIRM_BUTTON), "Turn off", true},
      {P(CONFIRM_BUTTON), "Zulassen", true},
      {P(CONFIRM_BUTTON), "Разрешить", true},
      {P(CONFIRM_BUTTON), "Allow once more", false},
      {P(PURCHASE_WORDS), "$5", true},
      {P(PURCHASE_WORDS), "5 €", true},
      {P(PURCHASE_WORDS), "5  €", false},
      {P(PURCHASE_WORDS), "£ 10", true},
      {P(PURCHASE_WORDS), "paypal", false},
      {P(PURCHASE_WORDS), "Jetzt kaufen", true},
      {P(PURCHASE_WORDS), "Пробный период", true},
      {P(DISCARD_ACTION), "Get", true},
      {P(DISCARD_ACTION), "Move to the trash", true},
      {P(DISCARD_ACTION), "Get started", false},
      {P(DISCARD_ACTION), "Заблокировать", true},
      {P(OK_BUTTON), "o\xFFk", false},  // invalid UTF-8 gives an answer, never an error
      {P(IRREVERSIBLE_ACTION), "\xFF send \xFE", true},
  };
  for (const auto& row : rows) {
    // EXPECT rather than ASSERT, so one run reports all the wrong rows; the pattern name and text
    // are added because the line number is the same for each row.
    EXPECT_EQ(row.pattern().matches(row.text), row.match) << row.name << " on \"" << row.text << "\"";
  }
}

// Checks which rule claims a name, not just that one does. A name that fits two rules belongs to
// the earlier one, so reordering the table can change the message a user sees.
TEST(Patterns, BlockedAppsTable) {
  struct Case {
    std::string_view name;
    int rule;  // 1-based; 0 = none
  };
  const Case cases[] = {
      {"My Passwords", 1},    {"KeePassXC", 1},     {"Связка ключей", 1}, {"PayPal", 2},     {"Sparkasse", 2},
      {"Windows Terminal", 3}, {"cmd.exe", 3},      {"Services", 3},      {"Services Hub", 0}, {"Installer", 3},
      {"Windows Security", 4}, {"Kaspersky", 4},    {"AnyDesk", 5},       {"Task Manager", 6}, {"File Explorer", 6},
      {"explorer.exe", 6},    {"Tinkerly", 6},     {"Brave", 7},         {"Opera", 7},        {"Operator", 0},
      {"Spotify", 0},         {"Notepad", 0},      {"Диспетчер задач", 6},
  };
  const auto& rules = BLOCKED_APPS();
  // The expected numbers in the cases are positions in this table. Adding, removing or moving a
  // rule means renumbering them as well as changing this count.
  ASSERT_EQ(rules.size(), 7u);
  for (const auto& c : cases) {
    int found = 0;
    // Stops at the first hit, because a found value other than 0 ends the loop. "cmd.exe" hits
    // index 2 and is stored as 3; "Operator" hits nothing and stays 0.
    for (std::size_t i = 0; i < rules.size() && found == 0; ++i) {
      if (rules[i].pattern.matches(c.name)) found = static_cast<int>(i) + 1;
    }
    EXPECT_EQ(found, c.rule) << c.name;
    // The public lookup has to agree with the walk above on whether the name is blocked at all.
    EXPECT_EQ(blocked_app_message(c.name).has_value(), c.rule != 0) << c.name;
  }
  // The full wording is compared here, so rephrasing this message means changing the test too.
  EXPECT_EQ(blocked_app_message("Bitwarden"),
            "Tinkerly never operates password managers, keychains or credential stores: passwords are the user's.");
}

TEST(Patterns, AppKindsTable) {
  struct Case {
    std::string_view name;
    std::optional<AppKind> kind;
  };
  const Case cases[] = {
      {"Google Chrome", AppKind::Chrome},   {"edge", AppKind::Edge},
      {"Microsoft Edge", AppKind::Edge},    {"Edge Beta", std::nullopt},
      {"Mozilla Firefox", AppKind::Firefox}, {"settings", AppKind::Settings},
      {"Windows Settings", AppKind::Settings}, {"System Settings", AppKind::SystemSettings},
      {"Настройки", AppKind::Settings},     {"Pannello di controllo", AppKind::ControlPanel},
      {"Geräte-Manager", AppKind::DeviceManager}, {"Safari", AppKind::Safari},
      {"Spotify", std::nullopt},
  };
  ASSERT_EQ(APP_KINDS().size(), 9u);
  // Both sides are optionals, so a name like "Edge Beta" passes only when no rule claims it, not
  // when it gets AppKind::None.
  for (const auto& c : cases) EXPECT_EQ(app_kind_of_name(c.name), c.kind) << c.name;
}

TEST(Pattern, CapturesAndFindAll) {
  Pattern p(R"(^(\w+)(?: (x))?(?: (\d+))?)");
  auto groups = p.captures("héllo 42");
  ASSERT_TRUE(groups);
  // Three groups plus the whole match at index 0. The size follows the pattern, not the subject,
  // so callers may index a group that took no part.
  ASSERT_EQ(groups->size(), 4u);
  EXPECT_EQ((*groups)[1], "héllo");
  // The skipped middle group is unset in the engine's result, yet it keeps its slot, so the digits
  // remain at index 3.
  EXPECT_EQ((*groups)[2], std::nullopt);
  EXPECT_EQ((*groups)[3], "42");
  // No match at all gives an empty optional, as distinct from a list with empty entries.
  EXPECT_EQ(p.captures("!"), std::nullopt);

  Pattern digits(R"(\d+)");
  auto all = digits.find_all("a1 b22 c333");
  ASSERT_EQ(all.size(), 3u);
  // The third run of digits starts at byte 8 and is 3 long; the second number is a length, not an
  // end offset.
  EXPECT_EQ(all[2], (std::pair<std::size_t, std::size_t>{8, 3}));
  // "é" is two bytes. The empty match at 0 moves the offset to 1, then past the continuation byte
  // to 2; the empty match at 2, the end, is the last.
  EXPECT_EQ(Pattern("x*").find_all("é").size(), 2u);  // empty matches step over whole characters
}

// Searches on threads that end, as the automation workers do: nothing a search leaves behind may outlive
// its thread badly (a per-thread block with a destructor crashed every such thread on Windows).
TEST(Pattern, SearchesOnThreadsThatEnd) {
  // One pattern is shared by all the threads without a lock, since each search borrows its own
  // match block from the pool.
  const Pattern digits(R"(\d+)");
  // Each thread adds only to its own element, so the counters need no lock.
  std::vector<int> found(16, 0);
  for (int round = 0; round < 4; ++round) {
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < found.size(); ++i)
      threads.emplace_back([&, i] { found[i] += digits.find_all("a1 b22 c333").size() + digits.matches("x9"); });
    // Joining here keeps two rounds from adding to the same counter at once, and a std::thread
    // destroyed while still joinable would end the process.
    for (auto& t : threads) t.join();
  }
  // Each round adds 3 matches from find_all and 1 from matches, so four rounds give 16.
  for (int n : found) EXPECT_EQ(n, 16);
}

// A search the engine gives up on (here: its backtracking limit) is no match for rules that allow, and a match
// for rules that refuse.
TEST(Pattern, EngineFailureRefuses) {
  // A run of 60 letters can be split into ones and twos in about 2.5 trillion ways, and the "!"
  // makes each of them fail at "$", so the engine reaches its limit before it can answer.
  const Pattern nested("^(a|aa)+$");
  const std::string subject = std::string(60, 'a') + "!";
  EXPECT_FALSE(nested.matches(subject));
  EXPECT_TRUE(nested.deny_matches(subject));
  // An ordinary "no match" must still pass: only a search that breaks off counts as a refusal.
  EXPECT_FALSE(nested.deny_matches("b"));
  EXPECT_TRUE(nested.deny_matches("aaa"));

  // The same failure on demand, for one pattern of this thread while the scope lasts.
  const Pattern word("channel");
  {
    // The limit is tied to this pattern's compiled code. The subject has to contain the word, or
    // the engine's quick checks could answer "no match" before the limit is reached.
    ScopedMatchLimitHit hit(word);
    EXPECT_FALSE(word.matches("Wi-Fi channel"));
    EXPECT_TRUE(word.deny_matches("Wi-Fi channel"));
    // Another pattern on the same thread still searches normally inside the scope.
    EXPECT_TRUE(nested.matches("aaa"));
  }
  // Leaving the block restored the previous setting, so the same search succeeds again.
  EXPECT_TRUE(word.matches("Wi-Fi channel"));
}

TEST(PatternDeathTest, BadPatternAbortsWithMessage) {
  EXPECT_DEATH(Pattern(R"(\u{a0})"), "valid: ");
}

}  // namespace
}  // namespace tinkerly::a11y
