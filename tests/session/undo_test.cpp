// Undo, apply, check and the router login through the session port, on the simulated desktop, in virtual time.
#include "tests/session/act_fixture.hpp"

namespace tinkerly::testing {
namespace {

using namespace std::chrono_literals;
using plat::sim::Model;
using plat::sim::Node;
using plat::sim::node;

// The usual course of a test here is to change a setting through act, keep the restore record its
// reply carries under "undo", and hand that record back. A record is edited only to provoke a
// refusal, one field at a time.
class Undo : public ActSession {
 protected:
  Json undo(const Json& record) { return op({{"op", "undo"}, {"restore", record}}); }
  // Changes a setting and answers its restore record; then something else is opened, so undo must reopen it.
  Json changed(const std::string& app, const std::string& page, const std::string& role, const std::string& name,
               const std::string& action, std::optional<std::string> value = std::nullopt) {
    // The page has to be open before ref_of runs, so that the ref belongs to a control on this
    // page.
    open(app, page);
    Json reply = act(ref_of(role, name), action, value);
    // This is EXPECT and not ASSERT because ASSERT leaves with a plain return, which does not
    // compile in a function that returns Json. On a failure the test goes on with whatever record
    // the reply held.
    EXPECT_EQ(reply["change"], "reversible") << reply;
    open("settings", "display");
    return reply["undo"];
  }
  // Edits the page's entry in settings_pages, not an open window. Call it while another page is
  // open: the undo then meets the edited control when it opens the page again.
  void on_template(const std::string& page, const std::string& name, const std::function<void(Node&)>& change) {
    sim->edit([&](Model& m) { visit(m.settings_pages[page], name, change); });
  }
};

// Takes four settings through change and undo on one desktop. The press counts add up over the
// whole test, so they are compared with running totals: 1 after the change, 2 after the undo, and
// still 2 after an undo that had nothing to do.
TEST_F(Undo, EachKindOfRecord) {
  Json toggle = changed("settings", "bluetooth", "toggle", "Bluetooth", "toggle");
  EXPECT_EQ(presses("toggle", "Bluetooth"), 1);
  // The reply is compared whole, so an extra or missing field fails too. For a toggle "now" has
  // the role and name but no ref and no state, which is why the live switch is checked separately.
  EXPECT_EQ(undo(toggle), (Json{{"ok", true}, {"now", "toggle \"Bluetooth\""}}));
  EXPECT_EQ(live_toggle("Bluetooth"), 0);
  EXPECT_EQ(presses("toggle", "Bluetooth"), 2);
  // Already back: nothing is pressed, and the answer is the same.
  EXPECT_EQ(undo(toggle), (Json{{"ok", true}, {"now", "toggle \"Bluetooth\""}}));
  EXPECT_EQ(presses("toggle", "Bluetooth"), 2);

  Json value = changed("settings", "sound", "slider", "Volume", "set_value", "65");
  // The record holds the value from before the change: the slider went from 40 to 65, and undo has
  // to write 40.
  EXPECT_EQ(value["value"], "40");
  EXPECT_EQ(undo(value), (Json{{"ok", true}, {"now", "slider \"Volume\""}}));
  // The reply names the slider without its value, so the page is read again and the value looked
  // up in the outline.
  read();
  EXPECT_NE(outline.find("slider \"Volume\" = \"40\""), std::string::npos) << outline;

  // A radio button is not undone by pressing it again. The undo selects the one that was chosen
  // before, so the reply names Light although the change was made on Dark.
  Json select = changed("settings", "colors", "radio", "Dark", "select");
  EXPECT_EQ(undo(select), (Json{{"ok", true}, {"now", "radio \"Light\""}}));
  read();
  EXPECT_NE(outline.find("radio \"Light\" selected"), std::string::npos) << outline;

  // Here the reply does carry the value, since the name of a list box alone would not tell which
  // entry is chosen again.
  Json choose = changed("settings", "printers", "list box", "Default printer", "select", "Photo Inkjet");
  EXPECT_EQ(undo(choose), (Json{{"ok", true}, {"now", "list box \"Default printer\" = \"Microsoft Print to PDF\""}}));
  read();
  EXPECT_NE(outline.find("list box \"Default printer\" collapsed = \"Microsoft Print to PDF\""), std::string::npos)
      << outline;
  // A record of a kind undo does not know.
  Json click = toggle;
  // Everything else in the record stays valid, so the refusal can only come from the kind.
  click["kind"] = "click";
  EXPECT_EQ(undo(click), (Json{{"ok", false}, {"error", "bad_request"}, {"message", "Unknown undo."}}));
}

// Covers records that need more than one press: one whose item exists only while its menu is open,
// and one that takes effect through an Apply button.
TEST_F(Undo, ThroughMenusAndWithApply) {
  open("app", "Notepad");
  // An ASSERT, because without the open menu there is no Status bar item to take a ref from.
  ASSERT_EQ(act(ref_of("menu item", "View"), "expand")["ok"], true);
  read();
  Json status = act(ref_of("menu item", "Status bar"), "toggle");
  // The record lists the menus to expand on the way to the item, here just View.
  ASSERT_EQ(status["undo"]["menu"], Json::array({"View"})) << status;
  ASSERT_EQ(act(ref_of("menu item", "View"), "collapse")["ok"], true);
  read();
  ASSERT_EQ(outline.find("Status bar"), std::string::npos) << outline;  // only inside the open menu
  EXPECT_EQ(undo(status["undo"]), (Json{{"ok", true}, {"now", "menu item \"Status bar\""}}));
  // The item was on at first: the toggle switched it off, and the undo brings it back to 1.
  EXPECT_EQ(live_toggle("Status bar"), 1);
  EXPECT_EQ(presses("expand", "View"), 2);    // once for the change, once for the undo
  EXPECT_EQ(presses("collapse", "View"), 2);  // and closed again afterwards
  read();
  EXPECT_NE(outline.find("menu item \"View\" collapsed"), std::string::npos) << outline;

  open("control_panel", "Microsoft.Sound");
  const std::string exclusive = "Allow applications to take exclusive control of this device";
  Json applied = act(ref_of("toggle", exclusive));
  ASSERT_EQ(applied["undo"]["apply"], "Apply") << applied;
  // Counted after the change and right before the undo, so that a higher number afterwards can
  // only come from the undo pressing Apply itself.
  const int applies = presses("invoke", "Apply");
  EXPECT_EQ(undo(applied["undo"]), (Json{{"ok", true}, {"now", "toggle \"" + exclusive + "\""}}));
  read();
  EXPECT_NE(outline.find("toggle \"" + exclusive + "\" on"), std::string::npos) << outline;
  EXPECT_GT(presses("invoke", "Apply"), applies);
}

TEST_F(Undo, SettingThatDoesNotGoBackOrIsGone) {
  Json toggle = changed("settings", "bluetooth", "toggle", "Bluetooth", "toggle");
  // Set only after changed() has run: the first toggle still has to work, or there would be no
  // record to undo.
  on_template("bluetooth", "Bluetooth", [](Node& n) { n.stuck = true; });
  // The clock is virtual, so the ten seconds checked below cost the test no real waiting.
  const auto start = clock->elapsed();
  EXPECT_EQ(undo(toggle), (Json{{"ok", false}, {"error", "failed"}, {"message", "The setting did not go back."}}));
  EXPECT_GE(clock->elapsed() - start, 10s);  // the switch check of the press ran its course first
  Json gone = toggle;
  // The record finds its control by label. A label that is not on the page plays the part of a
  // setting that has since been removed.
  gone["label"] = "Bluetooth LE";
  EXPECT_EQ(undo(gone), (Json{{"ok", false},
                              {"error", "not_found"},
                              {"message", "That setting is not on its page any more: it has to be changed back by hand."}}));
  Json refused = toggle;
  // The app named in the record is checked as well, so a record cannot lead undo into an app it
  // may not operate.
  refused["app"] = "terminal";
  EXPECT_EQ(undo(refused)["error"], "not_allowed");
  // An empty array has no app field at all and gets the same refusal as a forbidden app.
  EXPECT_EQ(undo(Json::array())["error"], "not_allowed");
}

TEST_F(Undo, CredentialPromptAnswersTheCheckToSendLater) {
  Json toggle = changed("settings", "bluetooth", "toggle", "Bluetooth", "toggle");
  sim->edit([](Model& m) {
    // The prompt is added to the page's own children, so it is there when the undo opens the page
    // again.
    m.settings_pages["bluetooth"]->children.push_back(node(R"({"type":"window","name":"Windows Security","modal":true,"children":[
      {"type":"edit","name":"PIN","password":true},{"type":"button","name":"Unlock","invoke":true}]})"));
  });
  Json reply = undo(toggle);
  EXPECT_EQ(reply["error"], "needs_auth") << reply;
  EXPECT_EQ(reply["ok"], false);
  // The two fields carry the names the check op takes. A caller can keep the object, wait until
  // the prompt is answered, and send it with op set to check. The line shows the switch off, as it
  // was before the change.
  EXPECT_EQ(reply["check"], (Json{{"restore", toggle}, {"now", "[c0] toggle \"Bluetooth\" off"}}));
  // The session remembers that a prompt was met and reports it when it ends.
  EXPECT_EQ(manager->end_a11y_session().needs_auth_seen, true);
}

// A browser change is made in two steps. The first act presses nothing and answers needs_confirm
// with a path and a confirm object; the apply op takes both back and makes the change. The
// settings app is opened in between, so apply has to find the page again by itself.
TEST_F(Undo, ApplyRedoesTheConfirmedBrowserChange) {
  open("chrome", "notifications");
  const std::string name = "Allow sites to ask for notifications";
  // Kept for the end of the test: after apply has reopened the page, the toggle is expected under
  // this same ref.
  const std::string ref = ref_of("toggle", name);
  Json asked = act(ref);
  ASSERT_EQ(asked["error"], "needs_confirm") << asked;
  open("settings", "display");
  sim->set_call_log(true);
  Json request{{"op", "apply"}, {"app", "chrome"}, {"page", "notifications"}, {"path", asked["path"]},
               {"confirm", asked["confirm"]}};
  // The page changed since the user was asked: the gate would ask something else now.
  Json stale = request;
  stale["confirm"]["value"] = "on";
  EXPECT_EQ(op(stale), (Json{{"ok", false},
                             {"error", "not_found"},
                             {"message", "That setting is not where it was when the user was asked."}}));
  // Zero covers both calls so far: neither the act that asked for confirmation nor the stale
  // request pressed the toggle.
  EXPECT_EQ(presses("toggle", "ask for notifications"), 0);
  Json applied = op(request);
  EXPECT_EQ(applied["changed"], true) << applied;
  EXPECT_EQ(applied["verified"], true);
  EXPECT_EQ(applied["now"], "[" + ref + "] toggle \"" + name + "\" off");
  EXPECT_EQ(presses("toggle", "ask for notifications"), 1);
  // Asked again once it is done: already shown, nothing pressed.
  Json again = op(request);
  EXPECT_EQ(again["changed"], false) << again;
  EXPECT_EQ(again["verified"], true);
  EXPECT_EQ(presses("toggle", "ask for notifications"), 1);
  Json settings = request;
  // The path and confirm object are left as they were; naming the settings app is enough for apply
  // to answer not_supported.
  settings["app"] = "settings";
  settings["page"] = "bluetooth";
  EXPECT_EQ(op(settings)["error"], "not_supported");
}

// The check op can answer in two ways, and both are tested. A change saved with its sheet's button
// in this session is answered from what the session knows; for another record the place is opened
// again and read.
TEST_F(Undo, CheckSheetCommitsAndReplay) {
  // "Add a device…" opens a sheet with its own switch and a Done button that saves and closes it.
  sim->edit([](Model& m) {
    // The button goes into the page's entry in the model, so this has to happen before the page is
    // opened below.
    auto page = m.settings_pages["bluetooth"];
    auto opener = node(R"({"type":"button","name":"Add a device…","invoke":true})");
    // The handler is given the model and the pressed node but not the node's window, so it adds a
    // sheet of its own to every open window.
    opener->on_action = [](Model& model, Node&, std::string_view) {
      for (auto& w : model.windows) {
        auto sheet = node(R"({"type":"group","name":"Add a device","children":[
          {"type":"button","name":"Swift Pair","toggle":0},{"type":"button","name":"Done","invoke":true}]})");
        // Index 1 is Done, the second child in the JSON above. Its handler captures nothing and
        // finds the sheet by name.
        sheet->children[1]->on_action = [](Model& mm, Node&, std::string_view) {
          for (auto& ww : mm.windows) std::erase_if(ww.root->children, [](auto& c) { return c->name == "Add a device"; });
        };
        // The new nodes get their runtime ids for this window before they join its tree.
        model.assign_runtime_ids(*sheet, w.hwnd);
        w.root->children.push_back(sheet);
      }
    };
    page->children.push_back(opener);
  });
  open("settings", "bluetooth");
  Json opened = act(ref_of("button", "Add a device…"));
  // Opening the sheet alters no setting, so it is reported as no change.
  ASSERT_EQ(opened["change"], "none") << opened;
  read();
  Json swift = act(ref_of("toggle", "Swift Pair"));
  // The record names the button that saves the sheet, since moving the switch alone does not save
  // anything.
  ASSERT_EQ(swift["undo"]["commit"], "Done") << swift;
  // The path holds the press that opened the sheet. Without it a replay would reach the page but
  // not find Swift Pair.
  EXPECT_EQ(swift["undo"]["path"], Json::array({{{"word", "button"}, {"label", "Add a device…"}, {"action", "invoke"}}}));
  const std::string now = swift["now"];
  // The switch has already moved, but its sheet is still open, so check does not call the change
  // saved.
  EXPECT_EQ(op({{"op", "check"}, {"restore", swift["undo"]}, {"now", "no change"}}),
            (Json{{"ok", false}, {"error", "not_saved"}, {"message", "The change waits for its sheet's OK: it is not saved."}}));
  Json done = act(ref_of("button", "Done"));
  EXPECT_EQ(done["change"], "none") << done;
  // Saved with Done in this session: answered at once, nothing reopened.
  const int opens = presses("shell_execute", "");
  EXPECT_EQ(op({{"op", "check"}, {"restore", swift["undo"]}, {"now", now}}),
            (Json{{"ok", true}, {"now", now}, {"undo", swift["undo"]}}));
  EXPECT_EQ(presses("shell_execute", ""), opens);
  // The record was accepted just before; a line about a text instead of the switch is what makes
  // this a bad request.
  EXPECT_EQ(op({{"op", "check"}, {"restore", swift["undo"]}, {"now", "text \"Bluetooth\""}})["error"], "bad_request");

  // By replay: the place is opened again and the line read now.
  Json bluetooth = changed("settings", "bluetooth", "toggle", "Bluetooth", "toggle");
  // The line sent says off while the switch is on, so an answer of on proves that the line was
  // read afresh and not echoed.
  Json checked = op({{"op", "check"}, {"restore", bluetooth}, {"now", "[c1] toggle \"Bluetooth\" off"}});
  ASSERT_EQ(checked["ok"], true) << checked;
  // Only the end is compared, because the ref in front of it may differ after reopening.
  EXPECT_TRUE(checked["now"].get<std::string>().ends_with("toggle \"Bluetooth\" on")) << checked;
  EXPECT_EQ(checked["undo"], bluetooth);
}

// The router page answers a right password with its status page.
class RouterLogin : public Undo {
 protected:
  // A static constant, so the handler below can use it without capturing. It is an unusual string,
  // so finding it in a reply or log cannot be a coincidence.
  static constexpr const char* secret = "c0rrect-h0rse";
  void SetUp() override {
    Undo::SetUp();
    sim->edit([](Model& m) {
      for (auto& n : m.web_pages["http://192.168.1.1"].content) {
        // Only the Log in button gets a handler; the other nodes of the page stay as they are.
        if (n->name != "Log in") continue;
        n->on_action = [](Model& model, Node&, std::string_view) {
          for (auto& w : model.windows) {
            // Starts as false for each window, so a window without a Password field, or with an
            // empty one, never counts as logged in.
            bool right = false;
            visit(w.root, "Password", [&](Node& field) { right = field.value && field.value->text == secret; });
            if (!right) continue;
            visit(w.root, "Router Admin", [&](Node& doc) {
              // More than one node may carry this name. Only the one with this control type has
              // its children replaced.
              if (doc.control_type != 50030) return;
              // The new children take the place of the whole login form, password field included,
              // so the page no longer looks like a login.
              doc.children = {node(R"({"type":"text","name":"Connected to the internet"})"),
                              node(R"({"type":"hyperlink","name":"Wireless settings","invoke":true})")};
              model.assign_runtime_ids(doc, w.hwnd);
            });
          }
        };
      }
    });
  }
};

TEST_F(RouterLogin, TheSecretGoesOnlyIntoThePasswordField) {
  ::testing::internal::CaptureStderr();
  // Replies are collected so that the end of the test can search them for the secret. The capture
  // of the standard error starts before the first login for the same reason.
  std::vector<Json> replies;
  // This call opens its own session, logs in and ends the session again. Its answer is cut down to
  // three fields and has no outline.
  replies.push_back(session::router_login_blocking(*manager, "chrome", "router:192.168.1.1", secret));
  EXPECT_EQ(replies.back(), (Json{{"ok", true}, {"logged_in", true}, {"error", nullptr}}));
  EXPECT_EQ(watches.load(), 1);
  EXPECT_EQ(banners_opened.load(), 1);
  EXPECT_EQ(banners_closed.load(), 1);  // the session it used is ended

  // The op itself, with a wrong password and the length limits.
  sim->edit([](Model& m) { m.open_browser(m.browsers[0], "http://192.168.1.1"); });  // back at the login screen
  open("chrome", "router:192.168.1.1");
  replies.push_back(op({{"op", "login"}, {"secret", "wrong"}}));
  EXPECT_EQ(replies.back()["logged_in"], false) << replies.back();
  // What was typed is not shown in the outline, not even a wrong password.
  EXPECT_NE(replies.back()["outline"].get<std::string>().find("text field \"Password\" = [hidden]"), std::string::npos);
  // Three values that must be refused: an empty one, 129 plain characters, and 43 euro signs. The
  // last is only 43 characters but 43 × 3 = 129 bytes in UTF-8, so it shows that the limit of 128
  // counts bytes.
  for (const std::string& bad : {std::string(), std::string(129, 'x'), [] {
         std::string s;
         for (int i = 0; i < 43; ++i) s += "€";
         return s;
       }()}) {
    replies.push_back(op({{"op", "login"}, {"secret", bad}}));
    EXPECT_EQ(replies.back(), (Json{{"ok", false}, {"error", "bad_request"}, {"message", "No router password given."}}));
  }
  // Exactly 128 bytes is still accepted. The op is ok although the password is wrong, since ok
  // does not mean logged in.
  replies.push_back(op({{"op", "login"}, {"secret", std::string(128, 'x')}}));
  EXPECT_EQ(replies.back()["ok"], true);
  // Typing into the password field stays refused for every other op.
  read();
  // The right secret is passed on purpose, so that this refusal is searched for it as well.
  replies.push_back(act(ref_of("text field", "Password"), "set_value", secret));
  EXPECT_EQ(replies.back()["error"], "router_password");

  // This address is on the router too, but its page has no password field to log in with, which is
  // a different error from a page outside the router.
  sim->edit([](Model& m) { m.open_browser(m.browsers[0], "http://192.168.1.1/wireless"); });
  open("chrome", "router:192.168.1.1/wireless");
  replies.push_back(op({{"op", "login"}, {"secret", secret}}));
  EXPECT_EQ(replies.back(), (Json{{"ok", false}, {"error", "no_login"},
                                  {"message", "The router page shows no single password field to log in with."}}));
  open("chrome", "site:example.com");
  replies.push_back(op({{"op", "login"}, {"secret", secret}}));
  EXPECT_EQ(replies.back(), (Json{{"ok", false}, {"error", "not_allowed"},
                                  {"message", "Tinkerly types a password only into the home router's login page."}}));
  // The outcome of this call is not asserted; its reply is only searched for the secret.
  replies.push_back(session::router_login_blocking(*manager, "chrome", "router:192.168.1.1", secret));

  // Nowhere but in the field: not in a reply, an error, the desktop's call log or the standard error.
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Each reply is dumped as a whole, so the secret would also be found in a nested field or an
  // error message.
  for (const auto& reply : replies) EXPECT_EQ(reply.dump().find(secret), std::string::npos) << reply;
  // On a failure only the method's name is printed, not the arguments that hold the secret.
  for (const auto& call : sim->calls()) EXPECT_EQ(call.args.find(secret), std::string::npos) << call.method;
  EXPECT_EQ(err.find(secret), std::string::npos);
}

// The open() below starts a session and keeps it. The login must answer busy at once instead of
// waiting for it or taking it over.
TEST_F(RouterLogin, RefusedWhileAnotherCallIsOperatingApps) {
  open("settings", "bluetooth");
  Json answer = session::router_login_blocking(*manager, "chrome", "router:192.168.1.1", secret);
  EXPECT_EQ(answer, (Json{{"ok", false}, {"logged_in", false}, {"error", "busy"}}));
  // That call's session is untouched: its refs still work.
  EXPECT_EQ(act(ref_of("toggle", "Bluetooth"))["ok"], true);
  // Still zero: a refused login must not end the session it ran into.
  EXPECT_EQ(banners_closed.load(), 0);
}

}  // namespace
}  // namespace tinkerly::testing
