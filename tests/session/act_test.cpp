// The act op through the session port, on the simulated desktop of the demo world, in virtual time.
#include <functional>

#include "a11y/driver/act.hpp"
#include "a11y/driver/dispatch.hpp"
#include "a11y/driver/menus.hpp"
#include "tests/session/act_fixture.hpp"

namespace tinkerly::testing {
namespace {

using namespace std::chrono_literals;
using plat::sim::Model;
using plat::sim::Node;
using plat::sim::node;

// One press without an action word, then one with it, on the same ref: the first press leaves the
// ref valid. The logged calls and the model's own toggle state check each reply against what the
// desktop really did.
TEST_F(ActSession, ToggleBluetoothOnAndBack) {
  open("settings", "ms-settings:bluetooth");
  const std::string ref = ref_of("toggle", "Bluetooth");
  sim->set_call_log(true);
  Json on = act(ref);  // the single supported action wins: toggle
  // changes holds the old outline line, then the new one; now is the control's line after the
  // press. undo.on is the state to go back to, not the one reached: off to on records false here,
  // and the second press, on to off, records true.
  EXPECT_EQ(on, (Json{{"ok", true},
                      {"change", "reversible"},
                      {"changes", "- [" + ref + "] toggle \"Bluetooth\" off\n+ [" + ref + "] toggle \"Bluetooth\" on"},
                      {"now", "[" + ref + "] toggle \"Bluetooth\" on"},
                      {"undo", {{"kind", "toggle"}, {"word", "toggle"}, {"label", "Bluetooth"}, {"on", false},
                                {"app", "settings"}, {"page", "bluetooth"}}}}));
  EXPECT_EQ(presses("toggle", "Bluetooth"), 1);
  EXPECT_EQ(live_toggle("Bluetooth"), 1);
  // The same switch again is one more press, back to off, with its own restore record.
  Json off = act(ref, "toggle");
  EXPECT_EQ(off["undo"]["on"], true) << off;
  EXPECT_EQ(live_toggle("Bluetooth"), 0);
  EXPECT_EQ(presses("toggle", "Bluetooth"), 2);
}

// The cases also fix the order of the checks: b99 with "Invoke" is wrong both in its action and in
// its ref, and the answer is about the action. Action words are therefore matched with their case,
// before the ref is looked up.
TEST_F(ActSession, RefusalsBeforeThePress) {
  EXPECT_EQ(code_of(act("c1")), "not_open");
  open("settings");
  sim->set_call_log(true);
  const std::string find = ref_of("text field", "Find a setting");
  const std::string long_text(201, 'x');
  std::string two_hundred;
  // The limit counts characters, not bytes: é takes two bytes in UTF-8, so this text passes at 400
  // bytes, while one more é makes 201 characters and is refused. A check on size() would turn both
  // away.
  for (int i = 0; i < 200; ++i) two_hundred += "é";  // 400 bytes, 200 characters
  const std::string too_long = two_hundred + "é";
  struct Case {
    std::string ref, action;
    std::optional<std::string> value;
    Json reply;
  };
  const Case cases[] = {
      {"b99", "invoke", std::nullopt,
       {{"ok", false}, {"error", "stale_ref"}, {"message", "b99 is not in the last outline: read again."}}},
      {"b99", "Invoke", std::nullopt, {{"ok", false}, {"error", "bad_request"}, {"message", "Unknown action \"Invoke\"."}}},
      {find, "set_value", std::nullopt,
       {{"ok", false}, {"error", "bad_request"}, {"message", "set_value needs a value of at most 200 characters."}}},
      {find, "set_value", too_long,
       {{"ok", false}, {"error", "bad_request"}, {"message", "set_value needs a value of at most 200 characters."}}},
      {find, "toggle", std::nullopt,
       {{"ok", false}, {"error", "unsupported_action"}, {"message", find + " can't toggle; it can: set_value, focus."}}},
  };
  for (const auto& c : cases) EXPECT_EQ(act(c.ref, c.action, c.value), c.reply) << c.ref << " " << c.action;
  // The empty node matches every logged set_value, so this shows that none of the refused cases
  // reached any field. The same count is one after the accepted text.
  EXPECT_EQ(presses("set_value", ""), 0);
  Json typed = act(find, "set_value", two_hundred);
  EXPECT_EQ(typed["ok"], true) << typed;
  EXPECT_EQ(typed["change"], "irreversible");
  EXPECT_EQ(presses("set_value", ""), 1);
}

TEST_F(ActSession, ReadOnlyRouterPagesOnlyNavigate) {
  // Sent with op because the fixture's open has no way to pass read_only. The test therefore has
  // to store the outline itself before ref_of can find anything.
  Json opened = op({{"op", "open"}, {"app", "chrome"}, {"page", "router:192.168.1.1"}, {"read_only", true}});
  ASSERT_EQ(opened["ok"], true) << opened;
  outline = opened["outline"];
  sim->set_call_log(true);
  auto refused = [](const std::string& name) {
    return Json{{"ok", false},
                {"error", "read_only"},
                {"message", "Tinkerly only reads the router's pages here: it never presses \"" + name + "\"."}};
  };
  EXPECT_EQ(act(ref_of("button", "Restart router")), refused("Restart router"));
  EXPECT_EQ(act(ref_of("button", "Log in")), refused("Log in"));
  // Focus is refused like a press, though it enters nothing; of the controls tried here only the
  // link goes through.
  EXPECT_EQ(act(ref_of("text field", "Username"), "focus"), refused("Username"));
  EXPECT_EQ(presses("invoke", "Restart router") + presses("invoke", "Log in"), 0);
  Json link = act(ref_of("link", "Wireless settings"));
  EXPECT_EQ(link["ok"], true) << link;
  EXPECT_EQ(link["change"], "none");  // a browser press with no confirmation is no change
}

TEST_F(ActSession, PasswordFieldsAreNeverTyped) {
  // Added before the open, because ref_of searches the outline taken when the page was opened. The
  // password flag has to mark this field as secret, since its name does not contain the word.
  sim->edit([](Model& m) {
    m.settings_pages["network"]->children.push_back(node(R"({"type":"edit","name":"Wi-Fi key","password":true,"value":"","focusable":true})"));
  });
  open("settings", "network");
  EXPECT_EQ(act(ref_of("text field", "Wi-Fi key"), "set_value", "hunter2"),
            (Json{{"ok", false},
                  {"error", "secret_field"},
                  {"message", "That is a password field: Tinkerly never types or reads passwords. The user does it."}}));
  open("chrome", "router:192.168.1.1");
  // On the router page the password field has an error code of its own, and focus alone is enough
  // to get it, with no value sent.
  EXPECT_EQ(act(ref_of("text field", "Password"), "focus"),
            (Json{{"ok", false},
                  {"error", "router_password"},
                  {"message", "The user types this password in the router page: Tinkerly asks them to and waits for "
                              "their Continue."}}));
}

TEST_F(ActSession, ComboChoiceByNameAndMissingChoice) {
  open("settings", "printers");
  const std::string combo = ref_of("list box", "Default printer");
  sim->set_call_log(true);
  // To look for the choice the driver has to expand the combo, so even a failed select leaves a
  // trace: one expand in the log and a list that is still open. The reply names the choices found,
  // which lets the caller try again with one of them.
  Json missing = act(combo, "select", "Fax");
  EXPECT_EQ(missing, (Json{{"ok", false},
                           {"error", "not_found"},
                           {"message", combo + " has no choice called \"Fax\"; it shows: \"Microsoft Print to PDF\", "
                                               "\"Office LaserJet\", \"Photo Inkjet\"."}}));
  EXPECT_EQ(presses("expand", "Default printer"), 1);
  // The list stays open: a select without a value answers that it is open.
  Json open_reply = act(combo, "select");
  EXPECT_EQ(open_reply["change"], "none") << open_reply;
  EXPECT_EQ(open_reply["message"], combo + " is open: select the choice you want from it, or select " + combo +
                                       " again with value set to that choice's name.");

  // Choices are compared without regard to case or outer spaces: "  office laserjet " picks
  // "Office LaserJet". The log and the outline carry the list's own spelling, not the request's.
  Json chosen = act(combo, "select", "  office laserjet ");
  ASSERT_EQ(chosen["ok"], true) << chosen;
  EXPECT_EQ(chosen["change"], "reversible");
  // undo carries the printer shown before the choice. That value has to be noted before the press,
  // as the combo shows only the new one afterwards.
  EXPECT_EQ(chosen["undo"], (Json{{"kind", "choose"}, {"word", "list box"}, {"label", "Default printer"},
                                  {"value", "Microsoft Print to PDF"}, {"app", "settings"}, {"page", "printers"}}));
  EXPECT_NE(chosen["changes"].get<std::string>().find("list box \"Default printer\" collapsed = \"Office LaserJet\""),
            std::string::npos)
      << chosen;
  EXPECT_EQ(presses("select", "Office LaserJet"), 1);
}

// A hostile request's texts come back cut to 80 characters, never whole.
TEST_F(ActSession, RepliesQuoteRequestTextsCut) {
  // A text of 1,048,576 characters, so a reply that quoted it whole would be far over the 400
  // bytes allowed below.
  const std::string huge(1 << 20, 'x');
  const std::string cut = std::string(80, 'x') + "…";
  struct Case {
    const char* name;
    std::function<Json()> send;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"op name", [&] { return op({{"op", huge}}); }, "Unknown op \"" + cut + "\": open, read or act."},
      {"settings page", [&] { return op({{"op", "open"}, {"app", "settings"}, {"page", huge}}); },
       "\"" + cut + "\" is not a page of Settings Tinkerly can open."},
      {"website", [&] { return op({{"op", "open"}, {"app", "chrome"}, {"page", "site:" + huge}}); },
       "\"" + cut + "\" is not a website Tinkerly can open"},
      {"router page", [&] { return op({{"op", "open"}, {"app", "chrome"}, {"page", "router:192.168.1.1/<" + huge}}); },
       "\"192.168.1.1/<" + std::string(67, 'x') + "…\" is not a router page"},
      {"browser page", [&] { return op({{"op", "open"}, {"app", "chrome"}, {"page", huge}}); },
       "\"" + cut + "\" is not a page of Chrome Tinkerly can open"},
      {"action", [&] { return act("b1", huge); }, "Unknown action \"" + cut + "\"."},
      {"ref", [&] { return act(huge); }, cut + " is not in the last outline: read again."},
      {"choice", [&] { return act(ref_of("list box", "Default printer"), "select", huge); },
       " has no choice called \"" + cut + "\"; it shows: "},
  };
  // The sends run only in the loop below, so this open comes first and gives the last case its
  // combo. The refused opens in between go through op, which leaves the fixture's outline alone,
  // and the combo's ref still works after them.
  open("settings", "printers");
  for (const auto& c : cases) {
    const Json reply = c.send();
    ASSERT_EQ(reply["ok"], false) << c.name;
    const std::string message = reply.value("message", "");
    // The expected text may be just a part of the message, as in the choice case, whose message
    // starts with the combo's ref. Printing at most 300 bytes keeps a failure readable even if the
    // cut does not work.
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message.substr(0, 300);
    EXPECT_LT(message.size(), 400u) << c.name;
  }
  // Texts within the limit are quoted whole.
  EXPECT_EQ(op({{"op", std::string(80, 'y')}})["message"], "Unknown op \"" + std::string(80, 'y') + "\": open, read or act.");
}

// Another system's flows: refused, but as acting ops they start the banner and the watch first.
TEST_F(ActSession, BluetoothOnShowsTheBannerThenIsRefused) {
  EXPECT_EQ(op({{"op", "bluetooth_on"}}), (Json{{"ok", false}, {"error", "not_supported"}, {"message", "Only on a Mac."}}));
  EXPECT_EQ(banners_opened.load(), 1);
  EXPECT_EQ(watches.load(), 1);
  EXPECT_EQ(op({{"op", "grant"}, {"device", "nope"}})["error"], "not_supported");
  // The second acting op finds the session's banner already opened, so the count stays at one: it
  // does not grow with each op.
  EXPECT_EQ(banners_opened.load(), 1);
}

TEST_F(ActSession, ChoiceInsideTheOpenedComboWins) {
  // The same name outside the combo comes first in the outline; the item inside the combo is the one pressed.
  sim->edit([](Model& m) {
    auto& page = m.settings_pages["printers"]->children;
    page.insert(page.begin() + 1, node(R"({"type":"listitem","name":"Office LaserJet","selected":false})"));
  });
  open("settings", "printers");
  Json chosen = act(ref_of("list box", "Default printer"), "select", "Office LaserJet");
  ASSERT_EQ(chosen["change"], "reversible") << chosen;
  // act does not refresh the fixture's outline, so without this read the checks below would search
  // the text from before the choice.
  read();
  EXPECT_NE(outline.find("list box \"Default printer\" collapsed = \"Office LaserJet\""), std::string::npos) << outline;
  EXPECT_NE(outline.find("item \"Office LaserJet\"\n"), std::string::npos) << outline;  // the outside one, not selected
}

TEST_F(ActSession, RadioChangeKeepsThePreviousRadio) {
  open("settings", "colors");
  Json dark = act(ref_of("radio", "Dark"));
  EXPECT_EQ(dark["change"], "reversible") << dark;
  // A radio is undone by selecting another one, so undo names Light, the radio selected before,
  // and not Dark, which was pressed. A toggle's undo names the toggle itself.
  EXPECT_EQ(dark["undo"], (Json{{"kind", "select"}, {"word", "radio"}, {"label", "Light"}, {"app", "settings"},
                                {"page", "colors"}}));
  // The selected radio pressed again: no other radio of its group is selected, so there is nothing to go back to.
  read();
  EXPECT_EQ(act(ref_of("radio", "Dark"))["change"], "irreversible");
}

TEST_F(ActSession, ControlPanelChangeIsAppliedAndFinishPressesOk) {
  open("control_panel", "Microsoft.Sound");
  sim->set_call_log(true);
  // One act makes two presses here: the toggle, then the sheet's Apply, whose name undo keeps as
  // well. OK is left for the end of the session, since it closes the sheet and would end the work
  // in it.
  Json changed = act(ref_of("toggle", "Allow applications to take exclusive control of this device"));
  ASSERT_EQ(changed["ok"], true) << changed;
  EXPECT_EQ(changed["change"], "reversible");
  EXPECT_EQ(changed["undo"]["apply"], "Apply") << changed;
  EXPECT_EQ(changed["undo"]["on"], true);
  EXPECT_EQ(changed["title"], "Sound");
  EXPECT_FALSE(changed.contains("path")) << changed;
  EXPECT_EQ(presses("invoke", "Apply"), 1);
  EXPECT_EQ(presses("invoke", "OK"), 0);
  // The session's end presses the sheet's OK, which closes it.
  manager->end_a11y_session();
  // TearDown ends the session once more after this, so ending one that has already ended has to
  // work too.
  EXPECT_EQ(presses("invoke", "OK"), 1);
  EXPECT_TRUE(sim->read<bool>([](const Model& m) { return m.windows.empty(); }));
}

TEST_F(ActSession, ButtonThatClosesItsWindow) {
  open("control_panel", "Microsoft.Sound");
  const std::string cancel = ref_of("button", "Cancel");
  // Taken after the open, so that only the act's own waiting is measured. The seconds are virtual
  // and cost the test no real time.
  const auto start = clock->elapsed();
  // A press that closes its window still counts as a success. There is no control left to read, so
  // now repeats the button's line from before the press, and undo is null.
  EXPECT_EQ(act(cancel), (Json{{"ok", true},
                               {"change", "none"},
                               {"changes", "the window closed"},
                               {"now", "[" + cancel + "] button \"Cancel\""},
                               {"undo", nullptr},
                               {"message", "The window closed."}}));
  EXPECT_GE(clock->elapsed() - start, 3s);  // the read waited for the window to come back
  // The fixture still holds the outline from before the window closed, which is why ref_of finds
  // OK at all; the session no longer accepts that outline's refs and calls this one stale.
  EXPECT_EQ(act(ref_of("button", "OK")),
            (Json{{"ok", false}, {"error", "stale_ref"}, {"message", ref_of("button", "OK") + " is not in the last outline: read again."}}));
}

TEST_F(ActSession, SwitchThatDoesNotTakeIsNotVerified) {
  open("settings", "printers");
  const std::string ref = ref_of("toggle", "Show printer notifications");
  const auto start = clock->elapsed();
  sim->set_call_log(true);
  // The driver presses once, then watches the state for about ten virtual seconds. A switch that
  // still shows off is reported as not_verified instead of as a success, and is not pressed again:
  // a second press could reverse a change that merely came late.
  EXPECT_EQ(act(ref), (Json{{"ok", false},
                            {"error", "not_verified"},
                            {"now", "[" + ref + "] toggle \"Show printer notifications\" off"},
                            {"message", ref + " still shows its state from before the press: read again (op read) "
                                              "before anything else, and don't press it again in this task."}}));
  EXPECT_GE(clock->elapsed() - start, 10s);
  EXPECT_LT(clock->elapsed() - start, 11s);
  EXPECT_EQ(presses("toggle", "printer notifications"), 1);
  // The polls keep a fixed interval, with no growing pause between them: ten seconds at 200 ms
  // take fifty sleeps.
  const auto sleeps = clock->sleeps();
  EXPECT_TRUE(std::all_of(sleeps.begin(), sleeps.end(), [](auto d) { return d == 200ms; }));
}

TEST_F(ActSession, AppPressesConfirmedOrRefused) {
  // Purchase words without a price, each of which is also a confirmable irreversible press.
  const std::vector<std::string> purchases = {"Buy Pro for $4.99", "Buy Pro", "Kaufen", "Acquista", "Купить"};
  sim->edit([&](Model& m) {
    for (auto& app : m.start_apps) {
      if (app.name != "Contoso Photos") continue;
      // Starts at 1 because the demo world has to bring the priced button itself; only the four
      // names without a price are added.
      for (std::size_t i = 1; i < purchases.size(); ++i) {
        // Building the node's text with dump() leaves the quoting of the names to the Json
        // library.
        app.window->children.push_back(node(Json{{"type", "button"}, {"name", purchases[i]}, {"invoke", true}}.dump()));
      }
    }
  });
  open("app", "Contoso Photos");
  sim->set_call_log(true);
  const std::string del = ref_of("button", "Delete photo");
  // The unconfirmed act describes the press in confirm and stops there. It leaves the ref valid,
  // so the same ref with confirmed set then goes through with a single press.
  Json asked = act(del);
  EXPECT_EQ(asked, (Json{{"ok", false},
                         {"error", "needs_confirm"},
                         {"message", "This can't be taken back or reaches others: Tinkerly asks the user first."},
                         {"confirm", {{"kind", "click"}, {"word", "button"}, {"label", "Delete photo"},
                                      {"action", "invoke"}, {"value", nullptr}, {"on", nullptr}, {"where", "app"}}},
                         {"app", "Contoso Photos"},
                         {"path", Json::array()}}));
  EXPECT_EQ(presses("invoke", "Delete photo"), 0);
  Json done = act(del, "", std::nullopt, true);
  ASSERT_EQ(done["ok"], true) << done;
  EXPECT_EQ(done["change"], "irreversible");
  EXPECT_EQ(presses("invoke", "Delete photo"), 1);
  // A confirmed press is no navigation step: a replay of the path would press "Delete photo" again unasked.
  EXPECT_EQ(done["path"], Json::array()) << done;
  // A harmless navigating press is one.
  Json slideshow = act(ref_of("button", "Slideshow"));
  EXPECT_EQ(slideshow["change"], "none") << slideshow;
  // A step is kept by word, label and action and not by ref, because a ref belongs to the outline
  // it was read from and could not be found again in a later one.
  EXPECT_EQ(slideshow["path"], Json::array({{{"word", "button"}, {"label", "Slideshow"}, {"action", "invoke"}}}));

  for (const auto& name : purchases) {
    const std::string buy = ref_of("button", name);
    // Confirmation lifts needs_confirm but not denied, so each button is tried both ways and has
    // to give the same reply.
    for (bool confirmed : {false, true}) {
      EXPECT_EQ(act(buy, "", std::nullopt, confirmed),
                (Json{{"ok", false},
                      {"error", "denied"},
                      {"message", "Tinkerly never presses \"" + name + "\": buying and paying are the user's. Give "
                                  "the user steps if it is needed."}}))
          << name << (confirmed ? " confirmed" : "");
    }
    // Logged arguments are matched by part, so the count for "Buy Pro" also takes in "Buy Pro for
    // $4.99". That does not matter while both have to be zero.
    EXPECT_EQ(presses("invoke", name), 0) << name;
  }
}

TEST_F(ActSession, SearchBoxWordsAtWordStarts) {
  sim->edit([](Model& m) {
    for (auto& app : m.start_apps) {
      if (app.name == "Contoso Photos") {
        // Besucher, German for visitors, has suche, German for search, in its middle. A plain
        // substring match would take the field for a search box and allow typing; a match at word
        // starts does not, and "Search photos" still passes.
        app.window->children.push_back(node(R"({"type":"edit","name":"Besucher","value":"","focusable":true})"));
      }
    }
  });
  open("app", "Contoso Photos");
  EXPECT_EQ(code_of(act(ref_of("text field", "Besucher"), "set_value", "Alex")), "no_typing");
  Json search = act(ref_of("text field", "Search photos"), "set_value", "beach");
  EXPECT_EQ(search["ok"], true) << search;
}

TEST_F(ActSession, IrreversiblePressesOfSystemPagesWaitForTheUser) {
  // With an empty page, open leaves the key out of the request, as Device Manager needs no page
  // here. Both rounds take the same steps: asked with no press made, then confirmed with exactly
  // one.
  for (auto [app, page, button] : {std::tuple{"settings", "appsfeatures", "Uninstall"},
                                   std::tuple{"device_manager", "", "Uninstall device"}}) {
    open(app, page);
    sim->set_call_log(true);
    const std::string ref = ref_of("button", button);
    Json asked = act(ref);
    EXPECT_EQ(code_of(asked), "needs_confirm") << asked;
    EXPECT_EQ(asked["confirm"]["label"], button);
    EXPECT_EQ(presses("invoke", button), 0);
    Json done = act(ref, "invoke", std::nullopt, true);
    EXPECT_EQ(done["ok"], true) << done;
    EXPECT_EQ(presses("invoke", button), 1);
    // Off again, so that the next round's open runs without the log, as the first one did.
    sim->set_call_log(false);
  }
  // Modify is no such press.
  open("settings", "appsfeatures");
  EXPECT_EQ(act(ref_of("button", "Modify"))["ok"], true);
}

TEST_F(ActSession, PrivacyAndSecurityPagesAreReadButNotActedOn) {
  // The same reply is expected on three ways to such a page: a firewall page as the demo world has
  // it, one whose title gives no hint, and a browser page reached without an open.
  const Json refused = {{"ok", false},
                        {"error", "not_allowed"},
                        {"message", "This page is about privacy or security: Tinkerly reads it but changes nothing on "
                                    "it. Give the user steps if it is needed."}};
  open("control_panel", "Microsoft.WindowsFirewall");
  sim->set_call_log(true);
  EXPECT_EQ(act(ref_of("link", "Turn Windows Defender Firewall on or off")), refused);
  // A page of the firewall whose title does not say so: what was opened refuses it.
  sim->edit([](Model& m) {
    m.control_panel["Microsoft.WindowsFirewall"] =
        node(R"({"type":"window","name":"Allowed apps","children":[{"type":"hyperlink","name":"Change settings","invoke":true}]})");
  });
  open("control_panel", "Microsoft.WindowsFirewall");
  EXPECT_EQ(act(ref_of("link", "Change settings")), refused);
  open("chrome");
  sim->edit([](Model& m) {
    m.web_pages["chrome://settings/privacy"] = {"Settings - Privacy and security",
                                                {node(R"({"type":"button","name":"Send a Do Not Track request","toggle":0})")}};
    // Moves the browser on without an op, as a user's own click could. The session opened plain
    // chrome, so only the page now showing can tell that it is about privacy, and the read after
    // this fetches its outline.
    m.open_browser(m.browsers[0], "chrome://settings/privacy");
  });
  read();
  // Sent with confirmed set, to show that this refusal is final and not a question that the user's
  // consent would settle.
  EXPECT_EQ(act(ref_of("toggle", "Send a Do Not Track request"), "toggle", std::nullopt, true), refused);
  EXPECT_EQ(presses("invoke", "Firewall") + presses("invoke", "Change settings") + presses("toggle", "Do Not Track"), 0);
}

TEST_F(ActSession, BrowserChangesAskFirstOrAreAlreadySet) {
  open("chrome", "notifications");
  sim->set_call_log(true);
  const std::string toggle = ref_of("toggle", "Allow sites to ask for notifications");
  // The Bluetooth switch in Settings is pressed at once, but a browser switch is asked about
  // first, even though its change is reversible.
  Json asked = act(toggle);
  // on is the state before the press, here and in undo below: the switch starts on, so the
  // confirmed press turns it off and undo leads back to on.
  EXPECT_EQ(asked, (Json{{"ok", false},
                         {"error", "needs_confirm"},
                         {"message", "This is a change: Tinkerly asks the user first."},
                         {"confirm", {{"kind", "toggle"}, {"word", "toggle"}, {"label", "Allow sites to ask for notifications"},
                                      {"action", "toggle"}, {"value", nullptr}, {"on", true}}},
                         {"app", "Chrome"},
                         {"path", Json::array()}}));
  EXPECT_EQ(presses("toggle", "ask for notifications"), 0);
  Json done = act(toggle, "toggle", std::nullopt, true);
  EXPECT_EQ(done["change"], "reversible") << done;
  EXPECT_EQ(done["undo"], (Json{{"kind", "toggle"}, {"word", "toggle"}, {"label", "Allow sites to ask for notifications"},
                                {"on", true}, {"app", "chrome"}, {"page", "notifications"}, {"path", Json::array()}}));
  EXPECT_EQ(done["app"], "Chrome");

  // The combo already shows the choice: nothing to ask.
  const std::string combo = ref_of("list box", "Default behaviour");
  // The comparison with the current value comes before the question, so selecting what the combo
  // already shows returns ok with changed false, and the user is not asked.
  Json already = act(combo, "select", "Use quieter messaging");
  EXPECT_EQ(already, (Json{{"ok", true},
                           {"change", "none"},
                           {"changed", false},
                           {"now", "\"Default behaviour\" = \"Use quieter messaging\""},
                           {"message", "Already set: \"Default behaviour\" = \"Use quieter messaging\". Nothing to "
                                       "change and nothing to ask; if the problem is still there, this is not the "
                                       "setting: look elsewhere or finish."}}));
  // Another choice asks, with the combo's name, ref and value before; confirmed it is made and can be undone.
  Json other = act(combo, "select", "Expand all requests");
  EXPECT_EQ(code_of(other), "needs_confirm") << other;
  EXPECT_EQ(other["confirm"]["combo"], "Default behaviour");
  EXPECT_EQ(other["confirm"]["combo_ref"], combo);
  EXPECT_EQ(other["confirm"]["before"], "Use quieter messaging");
  // The same arguments as in the act that asked, with only confirmed added. The combo keeps its
  // ref through the change, so its new line can be compared using the ref found at the start.
  Json chosen = act(combo, "select", "Expand all requests", true);
  EXPECT_EQ(chosen["change"], "reversible") << chosen;
  EXPECT_EQ(chosen["undo"]["value"], "Use quieter messaging");
  EXPECT_EQ(chosen["now"], "[" + combo + "] list box \"Default behaviour\" collapsed = \"Expand all requests\"");
}

TEST_F(ActSession, MenuPathAndMenuItemSwitch) {
  open("app", "Notepad");
  // The outline in the fixture predates this expand, so it is read again before Status bar, an
  // item of the opened menu, is looked up.
  Json view = act(ref_of("menu item", "View"), "expand");
  ASSERT_EQ(view["ok"], true) << view;
  read();
  Json status = act(ref_of("menu item", "Status bar"), "toggle");
  ASSERT_EQ(status["change"], "reversible") << status;
  // undo keeps the menus opened on the way to the item, since its label alone does not say which
  // menu to open first. app and page repeat the values of the open op, so the same window can be
  // asked for again.
  EXPECT_EQ(status["undo"]["menu"], Json::array({"View"}));
  EXPECT_TRUE(status["undo"]["window"].is_string()) << status;
  EXPECT_EQ(status["undo"]["app"], "app");
  EXPECT_EQ(status["undo"]["page"], "Notepad");
}

// Steps the session can't show from outside: the take-back flag before the press, the menu path.
TEST(ActDriver, TakeBackAndMenuPath) {
  // Works on the driver directly, with no session or port, because menu_path and took_control are
  // members of the driver that no reply shows.
  auto sim = *plat::sim::SimDesktop::from_world(load_demo_world());
  auto clock = std::make_shared<VirtualClock>();
  a11y::Driver driver(a11y::win_backend_new(sim), clock);
  Json opened = a11y::dispatch_op(driver, {{"op", "open"}, {"app", "app"}, {"page", "Notepad"}});
  ASSERT_EQ(opened["ok"], true) << opened;
  // Searches the driver's own last outline at each call, so items revealed by an expand are found
  // without a read in between. A missing line fails the test and gives x0, which avoids
  // dereferencing an empty result.
  auto ref = [&](const std::string& role, const std::string& name) {
    auto line = a11y::find_outline_line(driver.last_outline->text, role, name);
    EXPECT_TRUE(line) << name;
    return line ? line->ref : std::string("x0");
  };
  ASSERT_TRUE(a11y::op_act(driver, ref("menu item", "View"), "expand", std::nullopt, false));
  ASSERT_TRUE(a11y::op_act(driver, ref("menu item", "Zoom"), "expand", std::nullopt, false));
  // Each expand of a menu item adds its name, outermost first. Focus on an item leaves the path as
  // it is, and invoke empties it, so a path left from one command does not leak into the next.
  EXPECT_EQ(driver.menu_path, (std::vector<std::string>{"View", "Zoom"}));
  ASSERT_TRUE(a11y::op_act(driver, ref("menu item", "Zoom in"), "focus", std::nullopt, false));
  EXPECT_EQ(driver.menu_path, (std::vector<std::string>{"View", "Zoom"}));
  ASSERT_TRUE(a11y::op_act(driver, ref("menu item", "Zoom in"), "invoke", std::nullopt, false));
  EXPECT_TRUE(driver.menu_path.empty());

  sim->set_call_log(true);
  // Sets by hand the flag that says the user has taken over. The act has to look at it before it
  // calls the desktop. The error code alone would not prove that order, so the log is also
  // searched for a collapse.
  driver.took_control->store(true);
  auto refused = a11y::op_act(driver, ref("menu item", "View"), "collapse", std::nullopt, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, a11y::code::user_took_control);
  for (auto& c : sim->calls()) EXPECT_NE(c.method, "collapse");
}

}  // namespace
}  // namespace tinkerly::testing
