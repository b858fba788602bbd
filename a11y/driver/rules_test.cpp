// Target classification, the page and typing rules, the public suffix list and the shared look-ups.
#include <gtest/gtest.h>

#include "a11y/driver/classify.hpp"
#include "a11y/driver/lookups.hpp"
#include "a11y/driver/page_rules.hpp"
#include "a11y/driver/protocol.hpp"
#include "a11y/driver/public_suffix.hpp"
#include "a11y/rules/patterns.hpp"

namespace tinkerly::a11y {
namespace {

// Id, role, state and link keep their defaults, so each test sets just the fields it is about.
Element el(ElementKind kind, std::string name, std::vector<Element> children = {}) {
  Element e;
  e.kind = kind;
  e.name = std::move(name);
  e.children = std::move(children);
  return e;
}
// The selected state is what puts a name among those check_page_allowed judges.
Element selected(ElementKind kind, std::string name) {
  Element e = el(kind, std::move(name));
  e.selected = state_on;
  return e;
}
// The title is a neutral word, so a refusal of such a window comes from its address or its
// selected names.
Element browser_window(std::string address, std::vector<Element> children = {}) {
  Element w = el(ElementKind::Window, "Page", std::move(children));
  w.link = std::move(address);
  return w;
}

// Checks which app and page pairs become a target and which are refused. The messages are compared
// whole, so a change of wording in classify_target has to be made here as well.
TEST(ClassifyTarget, AllowedPairsAndRefusals) {
  struct Case {
    std::string app;
    std::optional<std::string> page;
    std::optional<Target> target;  // none: refused with `message`
    std::string message;
  };
  // The answer to an app word that is not offered. Words are compared exactly, which is why
  // "Settings" is refused although "settings" passes.
  const std::string offered = "Only these apps may be operated: settings, control_panel, device_manager, chrome, edge, firefox.";
  const std::vector<Case> cases = {
      {"app", std::nullopt, {}, "Name one installed app as the user calls it (no paths, websites or commands)."},
      {"app", "   ", {}, "Name one installed app as the user calls it (no paths, websites or commands)."},
      {"app", "Google Chrome", {}, "Google Chrome is opened as app chrome (its own rules)."},
      {"app", "Safari", {}, "Websites open only in Safari, Chrome, Edge or Firefox, under the browser rules."},
      {"app", " System Settings ", Target{AppKind::App, "System Settings"}, ""},
      {"safari", "", {}, offered},
      {"system_settings", "", {}, offered},
      {"Settings", "", {}, offered},
      {"settings", "ms-settings:network-wifi", Target{AppKind::Settings, "network-wifi"}, ""},
      {"settings", std::nullopt, Target{AppKind::Settings, ""}, ""},
      {"settings", "Network-wifi", {}, "\"Network-wifi\" is not a page of Settings Tinkerly can open."},
      {"settings", "ms-settings:privacy-webcam", {},
       "Tinkerly does not operate privacy-webcam: passwords, accounts, privacy and security are the user's."},
      {"settings", "yourinfo-account", {},
       "Tinkerly does not operate yourinfo-account: passwords, accounts, privacy and security are the user's."},
      {"control_panel", "Microsoft.UserAccounts", {},
       "Tinkerly does not operate Microsoft.UserAccounts: passwords, accounts, privacy and security are the user's."},
      {"control_panel", "Microsoft.Sound", Target{AppKind::ControlPanel, "Microsoft.Sound"}, ""},
      {"control_panel", "sound", {}, "\"sound\" is not a page of Control Panel Tinkerly can open."},
      {"device_manager", "", Target{AppKind::DeviceManager, ""}, ""},
      {"device_manager", "x", {}, "\"x\" is not a page of Device Manager Tinkerly can open."},
      {"chrome", "https://Ex.COM/Path//", Target{AppKind::Chrome, "site:ex.com/Path"}, ""},
      {"chrome", "site:Example.com", Target{AppKind::Chrome, "site:example.com"}, ""},
      {"chrome", "http://192.168.1.1/", Target{AppKind::Chrome, "router:192.168.1.1"}, ""},
      {"firefox", "router:10.0.0.138:8080/wifi", Target{AppKind::Firefox, "router:10.0.0.138:8080/wifi"}, ""},
      {"chrome", "router:8.8.8.8", {},
       "\"router:8.8.8.8\" is not a page of Chrome Tinkerly can open: one of camera, microphone, notifications, "
       "popups, location, or site:<the website the user named>."},
      {"chrome", "http://example.com", {},
       "\"http://example.com\" is not a page of Chrome Tinkerly can open: one of camera, microphone, notifications, "
       "popups, location, or site:<the website the user named>."},
      {"chrome", "site:localhost", {},
       "\"localhost\" is not a website Tinkerly can open (a host name like support.microsoft.com, https only)."},
      {"edge", "camera", Target{AppKind::Edge, "camera"}, ""},
      {"edge", "Camera", {},
       "\"Camera\" is not a page of Edge Tinkerly can open: one of camera, microphone, notifications, popups, "
       "location, or site:<the website the user named>."},
      {"edge", "", Target{AppKind::Edge, ""}, ""},
  };
  for (const auto& c : cases) {
    // The platform is the same for all rows, so the list in `offered` is checked for "windows"
    // only.
    auto got = classify_target("windows", c.app, c.page);
    std::string what = c.app + " " + c.page.value_or("<none>");
    if (c.target) {
      // ASSERT is needed here because the next line dereferences the result; it also ends the
      // whole test at the first such failure, and `what` tells which row it was.
      ASSERT_TRUE(got) << what << ": " << got.error();
      EXPECT_EQ(*got, *c.target) << what;
    } else {
      ASSERT_FALSE(got) << what;
      EXPECT_EQ(got.error(), c.message) << what;
    }
  }
}

TEST(PublicSuffix, RegistrableDomains) {
  // One small list with each kind of rule: plain, two labels, wildcard and exception. The comment
  // and the blank line must be skipped, or they would end up as rules.
  auto list = PublicSuffixList::parse("// comment\ncom\nuk\nco.uk\ngithub.io\n*.ck\n!www.ck\n\n");
  EXPECT_EQ(list.registrable_domain("shop.example.co.uk"), "example.co.uk");
  EXPECT_EQ(list.registrable_domain("example.co.uk"), "example.co.uk");
  EXPECT_EQ(list.registrable_domain("co.uk"), std::nullopt);
  // Since github.io is a rule, the label before it belongs to the domain: two users' sites there
  // do not share one.
  EXPECT_EQ(list.registrable_domain("me.github.io"), "me.github.io");
  EXPECT_EQ(list.registrable_domain("github.io"), std::nullopt);
  // The wildcard makes b.ck the suffix, so the domain needs one more label, a.
  EXPECT_EQ(list.registrable_domain("a.b.ck"), "a.b.ck");
  EXPECT_EQ(list.registrable_domain("www.ck"), "www.ck");
  EXPECT_EQ(list.registrable_domain("mail.example.com"), "example.com");
  EXPECT_EQ(list.registrable_domain("host.unknowntld"), "host.unknowntld");  // no rule: the last label
  ASSERT_NE(PublicSuffixList::system(), nullptr) << "package publicsuffix";
}

TEST(UrlMatchesPage, SitesRoutersAndSettings) {
  struct Case {
    const char* address;
    const char* page;
    bool matches;
  };
  const Case cases[] = {
      {"https://example.com/help", "site:example.com", true},
      {"https://www.example.com", "site:example.com", true},
      {"https://example.com", "site:www.example.com", true},
      {"https://other.example.com:8443/x", "site:www.example.com", true},
      {"https://user:pw@Example.COM/", "site:example.com/help", true},
      {"http://example.com", "site:example.com", false},
      {"https://evil-example.com", "site:example.com", false},
      {"https://notexample.com", "site:example.com", false},
      // The site's own domain is the registrable one, never a public suffix.
      {"https://other.co.uk", "site:shop.example.co.uk", false},
      {"https://www.example.co.uk", "site:shop.example.co.uk", true},
      {"https://someone.github.io", "site:me.github.io", false},
      {"https://me.github.io/page", "site:me.github.io", true},
      {"http://192.168.1.1/wireless", "router:192.168.1.1", true},
      {"https://192.168.1.1:443", "router:192.168.1.1/wifi", true},
      {"ftp://192.168.1.1", "router:192.168.1.1", false},
      {"http://192.168.1.10", "router:192.168.1.1", false},
      {"chrome://settings/content", "camera", true},
      {"  edge://settings  ", "", true},
      {"https://example.com", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(url_matches_page(c.address, c.page), c.matches) << c.address << " " << c.page;
}

TEST(CheckPageAllowed, PrivatePagesAndOffSite) {
  // The five targets cover the branches of check_page_allowed: Settings, an app, a website, the
  // browser's own settings and a router.
  const std::optional<Target> settings = Target{AppKind::Settings, "network"};
  const std::optional<Target> app = Target{AppKind::App, "Notes"};
  const std::optional<Target> site = Target{AppKind::Chrome, "site:example.com"};
  const std::optional<Target> chrome_settings = Target{AppKind::Chrome, ""};
  const std::optional<Target> router = Target{AppKind::Edge, "router:192.168.1.1"};
  // No code means that the window may be shown.
  struct Case {
    const char* name;
    std::optional<Target> target;
    Element window;
    std::optional<std::string_view> code;
  };
  const std::vector<Case> cases = {
      {"settings nav on privacy", settings,
       el(ElementKind::Window, "Settings", {selected(ElementKind::Item, "Privacy & security")}), code::page_not_allowed},
      {"settings by title alone", settings, el(ElementKind::Window, "Settings"), std::nullopt},
      {"no target, accounts title", std::nullopt, el(ElementKind::Window, "Accounts"), code::page_not_allowed},
      {"app item with password", app, el(ElementKind::Window, "Notes", {selected(ElementKind::Item, "Saved passwords")}),
       code::page_not_allowed},
      {"app title with billing", app, el(ElementKind::Window, "Billing"), std::nullopt},
      {"browser without address", site, el(ElementKind::Window, "Page"), code::off_site},
      {"browser off site", site, browser_window("https://other.org"), code::off_site},
      {"site page", site, browser_window("https://example.com/a"), std::nullopt},
      {"site page selecting payment", site,
       browser_window("https://example.com/a", {selected(ElementKind::Tab, "Payment methods")}), code::page_not_allowed},
      {"browser settings whatever is selected", chrome_settings,
       browser_window("chrome://settings/content", {selected(ElementKind::Item, "Passwords")}), std::nullopt},
      {"browser password page", chrome_settings, browser_window("chrome://settings/passwords"), code::page_not_allowed},
      {"router page is not judged by its texts", router,
       browser_window("http://192.168.1.1/", {selected(ElementKind::Tab, "Password")}), std::nullopt},
  };
  for (const auto& c : cases) {
    auto refusal = check_page_allowed(c.target, c.window);
    // Turning the refusal into an optional code lets allowed and refused rows share one
    // comparison.
    EXPECT_EQ(refusal ? std::optional<std::string_view>(refusal->code) : std::nullopt, c.code) << c.name;
  }
  // A window without an address is enough to get the off_site message. For a website the place
  // named in it is the bare host.
  EXPECT_EQ(check_page_allowed(site, el(ElementKind::Window, "x"))->message,
            "Chrome shows another page than example.com: Tinkerly reads only the website the user named and the "
            "browser's settings. Open it again or give the user steps.");
  // Any page text without "site:" names the browser's settings as the place, and a router page is
  // no exception.
  EXPECT_EQ(check_page_allowed(router, el(ElementKind::Window, "x"))->message,
            "Edge shows another page than Edge's settings: Tinkerly reads only the website the user named and the "
            "browser's settings. Open it again or give the user steps.");
}

TEST(AuthPrompt, MarksTextsAndDialogs) {
  // The flag is the mark, not the name: a field merely called "Password" would set nothing.
  Element field = el(ElementKind::TextField, "Password");
  field.password = true;
  // The spaces check that the name is trimmed before the button pattern sees it.
  Element unlock = el(ElementKind::Button, " Unlock ");
  // The field sits inside a group and the button beside that group, so this passes only if the
  // marks are gathered across branches.
  EXPECT_TRUE(window_shows_auth_prompt(el(ElementKind::Window, "w", {el(ElementKind::Group, "g", {field}), unlock})));
  EXPECT_FALSE(window_shows_auth_prompt(el(ElementKind::Window, "w", {field})));
  // The same text is tested twice: in a plain window it does not count, and below an element with
  // a dialog role it does.
  EXPECT_FALSE(window_shows_auth_prompt(el(ElementKind::Window, "w", {el(ElementKind::Text, "Use Touch ID")})));
  Element dialog = el(ElementKind::Window, "d", {el(ElementKind::Text, "Use Touch ID")});
  dialog.role = "AXDialog";
  EXPECT_TRUE(window_shows_auth_prompt(el(ElementKind::Window, "w", {dialog})));
  // This text is a prompt by its wording alone, with no dialog, password field or button around
  // it.
  EXPECT_TRUE(window_shows_auth_prompt(el(ElementKind::Window, "w", {el(ElementKind::Text, "Tinkerly wants to make changes.")})));
}

// True only for a success that carries no record. A refusal has no value at all, and a change that
// needs consent has an inner value, so both give false.
bool no_change(const Result<std::optional<Json>>& gate) { return gate && !*gate; }

TEST(ActGate, RefusalsAndChangeRecords) {
  // Exists only because a Driver needs a backend. act_gate works from the driver's fields and its
  // arguments, so none of these answers affects the results below.
  struct NoBackend final : Backend {
    bool is_trusted() override { return true; }
    Result<void> open_target(const Target&) override { return {}; }
    Result<Element> read_window(AppKind) override { return a11y_error(code::no_window, "none"); }
    Result<void> act_on_element(std::string_view, Action, std::optional<std::string_view>) override { return {}; }
    std::optional<std::pair<double, double>> cursor_position() override { return std::nullopt; }
    bool escape_pressed() override { return false; }
    std::vector<std::string> user_names() override { return {}; }
    std::optional<std::string> current_window_id() override { return std::nullopt; }
    Result<void> focus_window(std::string_view) override { return {}; }
  };
  Driver driver(std::make_unique<NoBackend>(), steady_clock());
  driver.open_kind = AppKind::Chrome;
  driver.open_target = Target{AppKind::Chrome, "site:example.com"};
  // The ids tie three structures together: the snapshot holds list box 6 with item 7 inside, refs
  // maps 6 to x1, and last_outline holds the line of x1. act_gate follows this chain from the item
  // to its list box, so changing one id here empties the combo keys of the record.
  Element item = el(ElementKind::Item, "Dark");
  item.id = "7";
  Element box = el(ElementKind::ListBox, "Theme", {item});
  box.id = "6";
  Element link = el(ElementKind::Link, "Elsewhere");
  link.id = "8";
  link.link = "https://other.org/";
  driver.snapshot = el(ElementKind::Window, "w", {box, link});
  driver.refs.ref_by_id = {{"6", "x1"}, {"7", "i1"}};
  driver.last_outline = Outline{"", {{"x1", RefEntry{{}, "[x1] list box \"Theme\" = \"Light\"", false, ElementKind::ListBox}}}};

  // act_gate parses the role word and label from this line, so the line must have the outline's
  // form and not just contain the label.
  auto entry = [](std::string line, ElementKind kind) { return RefEntry{{}, std::move(line), false, kind}; };
  // Id 1 is not in the snapshot; the label alone is enough for the refusal.
  auto send = act_gate(driver, "1", Action::Invoke, std::nullopt, entry("[b1] button \"Send\"", ElementKind::Button));
  ASSERT_FALSE(send);
  EXPECT_EQ(send.error().message,
            "Tinkerly never presses \"Send\" in a browser: sending, buying, deleting, signing in or out and the like "
            "are the user's. Give the user steps if it is needed.");
  // Focus is not a press, so the same button passes and leaves no record.
  EXPECT_TRUE(no_change(act_gate(driver, "1", Action::Focus, std::nullopt, entry("[b1] button \"Send\"", ElementKind::Button))));
  // On a website even a field labelled "Search" takes no text; that label helps only outside site
  // pages.
  EXPECT_EQ(act_gate(driver, "2", Action::SetValue, "x", entry("[t1] text field \"Search\"", ElementKind::TextField))
                .error()
                .code,
            code::no_typing);
  // Here the id matters: the address of the link is read from element 8 of the snapshot, as the
  // outline line does not show it.
  EXPECT_EQ(act_gate(driver, "8", Action::Invoke, std::nullopt, entry("[l1] link \"Elsewhere\"", ElementKind::Link))
                .error()
                .code,
            code::off_site);

  auto choose = act_gate(driver, "7", Action::Select, std::nullopt, entry("[i1] item \"Dark\"", ElementKind::Item));
  ASSERT_TRUE(choose && *choose);
  // The whole object is compared, so an extra or missing key fails too. "Light" is taken from the
  // line of x1, and "on" is null because the item's line shows no on or off.
  EXPECT_EQ(**choose, (Json{{"kind", "choose"}, {"word", "item"}, {"label", "Dark"}, {"action", "select"},
                            {"value", nullptr}, {"on", nullptr}, {"combo", "Theme"}, {"combo_ref", "x1"},
                            {"before", "Light"}}));
  // Id 9 is unknown to the snapshot, which does no harm: a toggle gives a record whatever its
  // ancestors are. Its "on" is the state before the press.
  auto toggle = act_gate(driver, "9", Action::Toggle, std::nullopt, entry("[c1] toggle \"Cookies\" off", ElementKind::Toggle));
  ASSERT_TRUE(toggle && *toggle);
  EXPECT_EQ((**toggle)["on"], false);
  EXPECT_EQ((**toggle)["kind"], "toggle");

  // Changing the target is all it takes to switch act_gate to the router rules; snapshot and refs
  // stay as they were.
  driver.open_target = Target{AppKind::Chrome, "router:192.168.1.1"};
  auto router_press = [&](const std::string& label) {
    return act_gate(driver, "3", Action::Invoke, std::nullopt, entry("[b2] button \"" + label + "\"", ElementKind::Button));
  };
  auto router_refusal = [](const std::string& label) {
    return "Tinkerly never presses \"" + label + "\" on a router page: only restarting the router and its Wi-Fi channel "
           "and password are Tinkerly's. Give the user steps if it is needed.";
  };
  // Both spellings of port forwarding must be caught, with and without the space.
  for (std::string label : {"Factory reset", "Portforwarding", "Port forwarding"}) {
    auto refused = router_press(label);
    ASSERT_FALSE(refused) << label;
    EXPECT_EQ(refused.error().code, code::denied) << label;
    EXPECT_EQ(refused.error().message, router_refusal(label));
  }
  {
    // A label the engine could not finish searching counts as dangerous.
    ScopedMatchLimitHit hit(ROUTER_DANGER_WORDS());
    auto unsure = router_press("Wi-Fi channel");
    ASSERT_FALSE(unsure);
    EXPECT_EQ(unsure.error().message, router_refusal("Wi-Fi channel"));
  }
  // The same label passes once the forced limit has gone out of scope, which proves that the
  // refusal above came from the unfinished search and not from the words.
  EXPECT_TRUE(no_change(router_press("Wi-Fi channel")));
  // Restarting is allowed on a router page, but only as a "click" record that asks for consent.
  auto restart = act_gate(driver, "3", Action::Invoke, std::nullopt, entry("[b3] button \"Restart\"", ElementKind::Button));
  ASSERT_TRUE(restart && *restart);
  EXPECT_EQ((**restart)["kind"], "click");
  // The press that has just given a record gives none in read-only mode.
  driver.read_only = true;
  EXPECT_TRUE(no_change(act_gate(driver, "3", Action::Invoke, std::nullopt, entry("[b3] button \"Restart\"", ElementKind::Button))));
}

TEST(Lookups, ChangeInPlaceAndPaths) {
  struct Case {
    Json record;
    const char* line;
    bool in_place;
  };
  // With a combo, only "before" and "label" are compared and the line is ignored, so English with
  // English is in place even beside an unrelated line. A missing "before" gives false. Without a
  // combo the line must show "selected" or "on". A value has to be a string: "40" matches the
  // slider, the number 40 does not. A toggle record without "on" and a record that is no object
  // give false.
  const Case cases[] = {
      {{{"kind", "choose"}, {"combo", "Language"}, {"label", "English"}, {"before", "English"}}, "text \"x\"", true},
      {{{"kind", "choose"}, {"combo", "Language"}, {"label", "English"}, {"before", "German"}}, "", false},
      {{{"kind", "choose"}, {"combo", "Language"}, {"label", "English"}}, "", false},
      {{{"kind", "choose"}}, "[i1] item \"Dark\" selected", true},
      {{{"kind", "choose"}}, "[c1] toggle \"Wi-Fi\" on", true},
      {{{"kind", "choose"}}, "[c1] toggle \"Wi-Fi\" off", false},
      {{{"kind", "choose"}}, "[i1] item \"Dark\"", false},
      {{{"kind", "value"}, {"value", "40"}}, "[s1] slider \"Volume\" = \"40\"", true},
      {{{"kind", "value"}, {"value", 40}}, "[s1] slider \"Volume\" = \"40\"", false},
      {{{"kind", "toggle"}}, "[c1] toggle \"Wi-Fi\" on", false},
      {Json::array(), "[c1] toggle \"Wi-Fi\" on", false},
  };
  for (const auto& c : cases) EXPECT_EQ(change_in_place(c.record, c.line), c.in_place) << c.record.dump() << c.line;

  // Two elements share id 5 at different depths. The nested one must win because the search goes
  // down into the group before it looks at the next sibling; a search level by level would find
  // "second".
  Element a = el(ElementKind::Button, "first");
  a.id = "5";
  Element b = el(ElementKind::Button, "second");
  b.id = "5";
  Element root = el(ElementKind::Window, "w", {el(ElementKind::Group, "g", {a}), b});
  root.id = "1";
  auto path = element_path(root, "5");
  ASSERT_TRUE(path);
  // Window, group and button: the path runs from the root to the element and includes both ends.
  ASSERT_EQ(path->size(), 3u);
  EXPECT_EQ(path->back()->name, "first");
  // The root is found as well, as a path of one, so act_gate sees no ancestors for it.
  EXPECT_EQ(element_path(root, "1")->size(), 1u);
  EXPECT_EQ(element_path(root, "9"), std::nullopt);

  Element blank = selected(ElementKind::Item, "   ");
  // One name is only spaces and the other element is not selected, so neither counts.
  EXPECT_EQ(first_selected_name({&blank, &root}), std::nullopt);
  Element named = selected(ElementKind::Item, " Wi-Fi ");
  // The blank name is passed over and the next one returned with its spaces, so trimming is left
  // to the caller.
  EXPECT_EQ(first_selected_name({&blank, &named}), " Wi-Fi ");

  EXPECT_EQ(window_gone_error({AppKind::App, "Paint"}).message,
            "The Paint window the change was made in is closed, so that change went with it.");
  // With no app kind the message falls back to "Settings" as the name.
  EXPECT_EQ(window_gone_error({AppKind::None, ""}).message,
            "The Settings window the change was made in is closed, so that change went with it.");
  // Signed and unsigned integers of equal value are the same, but an integer and a floating point
  // number are not.
  EXPECT_TRUE(json_same(Json(5), Json(5u)));
  EXPECT_FALSE(json_same(Json(5), Json(5.0)));
}

TEST(Protocol, KeyReadersAndErrorForm) {
  // Holds a string, a number, a word that only looks like a flag and a real bool, so that each
  // reader meets a wrong type.
  const Json request = {{"op", "open"}, {"n", 5}, {"yes", "yes"}, {"t", true}};
  EXPECT_EQ(text_key(request, "n"), "");
  EXPECT_EQ(text_key(Json::array(), "op"), "");
  EXPECT_EQ(optional_text_key(request, "n"), std::nullopt);
  EXPECT_FALSE(flag_key(request, "yes"));
  EXPECT_TRUE(flag_key(request, "t"));
  EXPECT_EQ(value_key(request, "missing"), Json(nullptr));
  // The text is compared exactly, so this also pins the order of the keys: alphabetical, not the
  // order in which error_reply lists them.
  EXPECT_EQ(to_json_text(error_reply({code::bad_request, "m"})), R"({"error":"bad_request","message":"m","ok":false})");
}

}  // namespace
}  // namespace tinkerly::a11y
