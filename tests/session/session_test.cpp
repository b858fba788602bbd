// The automation session through its port, over the real backend on the simulated desktop, in virtual time.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "a11y/driver/dispatch.hpp"
#include "a11y/driver/session.hpp"
#include "app/bridge/locale.hpp"
#include "app/core/app_handle_holder.hpp"
#include "app/session/overlay.hpp"
#include "app/session/session_port.hpp"
#include "app/session/watch.hpp"
#include "platform/automation/sim_desktop.hpp"
#include "tests/session/fakes.hpp"

namespace tinkerly::testing {
namespace {

using plat::sim::Model;
using plat::sim::Node;
using plat::sim::node;

// TINKERLY_SOURCE_DIR must be set before the tests run, because the result of getenv goes straight
// into a std::string, which needs a non-null pointer. The file is parsed afresh on each call, so a
// test may edit its desktop without changing the world another test starts from.
Json demo_world() {
  std::ifstream in(std::string(std::getenv("TINKERLY_SOURCE_DIR")) + "/platform/automation/demo-world.json");
  return Json::parse(in);
}

// One process-wide application handle, as in the application.
FakeApp& the_app() {
  // FakeApp keeps a reference to this runtime. Function statics are destroyed in reverse order of
  // construction, so declaring the runtime first lets it outlive the static pointer to the app
  // below.
  static desktop::Runtime runtime(1, 2);
  // The lambda runs once, on the first call, and registers the same object that the tests inspect.
  // Later calls return that object with whatever state it has gathered, which is why SetUp resets
  // it.
  static auto app = [] {
    auto a = std::make_shared<FakeApp>(runtime);
    core::app_handle().set(a);
    return a;
  }();
  return *app;
}

// Walks depth first and visits a parent before its children, in document order. There is no early
// exit, so a caller that wants one match must keep its own flag.
void for_each_node(Node& n, const std::function<void(Node&)>& f) {
  f(n);
  for (auto& c : n.children) for_each_node(*c, f);
}
// Renames the first live node whose name starts with `prefix` (the window must be open).
void rename_live(Model& m, std::string_view prefix, std::string name) {
  // The flag starts again for each window, so one node in each open window can be renamed. Callers
  // that rename repeatedly keep the prefix at the front of the new name, otherwise the next call
  // would no longer find the node.
  for (auto& w : m.windows) {
    bool done = false;
    for_each_node(*w.root, [&](Node& n) {
      if (!done && n.name.starts_with(prefix)) {
        n.name = name;
        done = true;
      }
    });
  }
}

// Wires a fresh manager, port, simulated desktop and clock for each test, while the application
// handle is shared by the whole process. The counters show what the hooks were asked to make:
// backends counts the manager's backends, and watches counts the take-back watches started.
class Session : public ::testing::Test {
 protected:
  // The application fake and the interface locale outlive a test, so both are put back first.
  // Without this, a banner left from an earlier test would make create_window answer "exists", and
  // the German locale of one test would leak into the next.
  void SetUp() override {
    the_app().reset();
    bridge::set_ui_locale("");
    sim = *plat::sim::SimDesktop::from_world(demo_world());
    auto hooks = session::app_session_hooks({sim, clock});
    // Only the manager's own backend is counted. The watch builds another one through its
    // WatchEnv, and counting that too would spoil the checks that several ops share one session.
    hooks.new_backend = [this] {
      ++backends;
      return a11y::win_backend_new(sim);
    };
    // The real watch body on a thread of its own that takes part in virtual time.
    hooks.start_watch = [this](a11y::SharedFlag watching, a11y::SharedFlag took_control) {
      // Joining the clock has to happen here, on the starting thread. If the new thread joined by
      // itself, the op's next sleep could find all counted participants asleep and move time on
      // before the watch had begun its own first sleep.
      ++watches;
      clock->add_participant();
      session::WatchEnv env{[this] { return a11y::win_backend_new(sim); }, clock, session::close_overlay};
      // The thread is detached and holds its own reference to the clock, but the backend factory
      // inside env reads sim through the fixture. The fixture must therefore stay alive until
      // remove_participant has run, and TearDown waits for exactly that.
      std::thread([clock = clock, closure = session::WatchClosure{watching, took_control}, env] {
        session::watch_user_control(closure, env);
        clock->remove_participant();
      }).detach();
    };
    // The port gets a function that returns the pool by reference, so the pool must outlive the
    // port. The member order gives this, since pool is declared before manager and port and is
    // destroyed after them.
    manager = std::make_shared<a11y::SessionManager>(hooks);
    port = std::make_shared<session::SessionPort>(manager, [this]() -> asio::thread_pool& { return pool; });
  }
  // The order matters. A watch asleep in virtual time can't wake by itself here, because the test
  // thread is still counted but doesn't sleep, so sleeping stays at 1 of 2 participants. run_free
  // lets it wake, ending the session tells it to stop, and the count returning to 1 shows that it
  // has left.
  void TearDown() override {
    clock->run_free();
    manager->end_a11y_session();
    EXPECT_TRUE(eventually([&] { return clock->participants() == 1; }));
  }

  // Sends one request and blocks until its reply arrives, so the callback may refer to the local
  // promise. While the test thread waits here it never sleeps on the clock, and the thread running
  // the op uses its place among the participants.
  Json op(Json request) {
    std::promise<Json> reply;
    auto answer = reply.get_future();
    port->run_op(std::move(request), [&reply](Json r) { reply.set_value(std::move(r)); });
    return answer.get();
  }
  static Json open_wifi() { return {{"op", "open"}, {"app", "settings"}, {"page", "ms-settings:network-wifi"}}; }
  // Gives "<ok>" when the reply has no error key, so a failed comparison shows plainly that the op
  // succeeded.
  static std::string code_of(const Json& reply) { return reply.value("error", std::string("<ok>")); }

  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  std::shared_ptr<plat::sim::SimDesktop> sim;
  asio::thread_pool pool{2};
  std::shared_ptr<a11y::SessionManager> manager;
  std::shared_ptr<session::SessionPort> port;
  // Atomic because the hooks may count on another thread than the one that runs the checks.
  std::atomic<int> backends = 0, watches = 0;
};

TEST_F(Session, ReadBeforeOpenThenOpenReadAndChanges) {
  EXPECT_EQ(op({{"op", "read"}}), (Json{{"ok", false}, {"error", "not_open"}, {"message", "Open an app first (op open)."}}));
  EXPECT_EQ(backends.load(), 1);  // the first op of any kind makes the session
  // A failed read is no acting op: it makes a session but starts neither the watch nor the banner.
  EXPECT_EQ(watches.load(), 0);
  EXPECT_TRUE(the_app().created().empty());

  Json opened = op(open_wifi());
  ASSERT_EQ(opened["ok"], true) << opened;
  EXPECT_EQ(opened["app"], "settings");
  const std::string outline = opened["outline"];
  EXPECT_TRUE(outline.starts_with("window \"Settings\"\n")) << outline;
  EXPECT_NE(outline.find("toggle \"Wi-Fi\" on"), std::string::npos) << outline;
  EXPECT_EQ(watches.load(), 1);
  ASSERT_EQ(the_app().created().size(), 1u);

  // The open has already handed out this outline, so a plain read reports just the difference,
  // here none. With full set to true the whole text comes back even though nothing changed.
  EXPECT_EQ(op({{"op", "read"}}), (Json{{"ok", true}, {"outline", "no change"}}));
  EXPECT_EQ(op({{"op", "read"}, {"full", true}}), (Json{{"ok", true}, {"outline", outline}}));

  // This edits the windows already open, as a user flipping the switch would, and not the stored
  // pages that later opens are built from.
  sim->edit([](Model& m) {
    for (auto& w : m.windows) {
      for_each_node(*w.root, [](Node& n) {
        if (n.name == "Wi-Fi" && n.toggle_state) n.toggle_state = 0;
      });
    }
  });
  Json changed = op({{"op", "read"}, {"full", "yes"}});  // only a JSON bool asks for the whole outline
  ASSERT_EQ(changed["ok"], true) << changed;
  const std::string diff = changed["outline"];
  // The diff has no heading or unchanged lines in front: its first line is already a removed one.
  // The search text below spans the line break, so the old "on" line must be followed at once by
  // an added line.
  EXPECT_TRUE(diff.starts_with("- ")) << diff;
  EXPECT_NE(diff.find("toggle \"Wi-Fi\" on\n+ "), std::string::npos) << diff;
  EXPECT_NE(diff.find("toggle \"Wi-Fi\" off"), std::string::npos) << diff;

  // A second acting op starts no second watch or banner.
  ASSERT_EQ(op({{"op", "open"}, {"app", "device_manager"}})["ok"], true);
  EXPECT_EQ(watches.load(), 1);
  EXPECT_EQ(the_app().created().size(), 1u);
  EXPECT_EQ(backends.load(), 1);
}

TEST_F(Session, BannerWindowAndItsEnd) {
  bridge::set_ui_locale("de-CH");
  // The banner takes its horizontal place from the monitor of the main window, so this must be set
  // before the op that shows the banner.
  the_app().main().monitor = desktop::Monitor{{0, 0}, {1920, 1040}, 1.5};
  ASSERT_EQ(op(open_wifi())["ok"], true);
  auto created = the_app().created();
  ASSERT_EQ(created.size(), 1u);
  const auto& w = created[0];
  EXPECT_EQ(w.label, "overlay");
  EXPECT_EQ(w.page, "overlay.html");
  EXPECT_EQ(w.title, "Tinkerly");
  EXPECT_EQ(w.size.width, 620);
  EXPECT_EQ(w.size.height, 76);
  ASSERT_TRUE(w.position);
  EXPECT_EQ(w.position->x, 330);
  EXPECT_EQ(w.position->y, 28);
  EXPECT_TRUE(w.transparent && w.click_through && w.always_on_top);
  EXPECT_FALSE(w.decorations || w.focusable);
  EXPECT_EQ(w.initialization_script,
            "window.__TINKERLY_OVERLAY = \"Tinkerly arbeitet. Bewegen Sie die Maus oder drücken Sie Esc, um die "
            "Steuerung zurückzunehmen.\";");
  EXPECT_TRUE(the_app().banner_shown());

  // FakeApp runs posted jobs at once on the posting thread, so the banner is already closed when
  // this call returns and the checks below need no waiting.
  EXPECT_EQ(manager->end_a11y_session(), (a11y::SessionEnd{true, false}));
  EXPECT_FALSE(the_app().banner_shown());
  EXPECT_EQ(the_app().closed(), 1);
  // The next op is a new session with nothing open; ending without a session still asks for the close.
  EXPECT_EQ(code_of(op({{"op", "read"}})), "not_open");
  // The failed read above did make a session, as the backend count of 2 shows, yet ending it gives
  // the same answer as ending none. The first value is true in the tests where an app had been
  // opened.
  EXPECT_EQ(manager->end_a11y_session(), (a11y::SessionEnd{false, false}));
  EXPECT_EQ(manager->end_a11y_session(), (a11y::SessionEnd{false, false}));
  EXPECT_EQ(backends.load(), 2);
}

TEST(OverlayText, ByLanguageCode) {
  // The first two bytes choose the language and case matters: "it_IT" gives Italian whatever the
  // separator, while "DE" falls back to English. A code that is too short gets English as well.
  const std::pair<std::string, std::string_view> cases[] = {
      {"de-CH", "Tinkerly arbeitet. Bewegen Sie die Maus oder drücken Sie Esc, um die Steuerung zurückzunehmen."},
      {"DE", "Tinkerly is working. Move the mouse or press Esc to take back control."},
      {"ru", "Tinkerly работает. Пошевелите мышью или нажмите Esc, чтобы вернуть управление."},
      {"it_IT", "Tinkerly sta lavorando. Muovi il mouse o premi Esc per riprendere il controllo."},
      {"d", "Tinkerly is working. Move the mouse or press Esc to take back control."},
      {"", "Tinkerly is working. Move the mouse or press Esc to take back control."},
      // The third byte continues the second character: the pair is not a language code.
      {"d\xc3\xa9", "Tinkerly is working. Move the mouse or press Esc to take back control."},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(a11y::overlay_text(code), text) << code;
  // Without a monitor the position is a fixed 200. Otherwise the 620 wide banner is centred in
  // logical pixels: 1920 / 1.5 = 1280, and (1280 - 620) / 2 = 330. For a width of 400 the sum
  // gives -110, which is held at 0 so that the banner starts on the screen.
  EXPECT_EQ(session::banner_x(std::nullopt), 200);
  EXPECT_EQ(session::banner_x(session::MonitorWidth{1920, 1.5}), 330);
  EXPECT_EQ(session::banner_x(session::MonitorWidth{400, 1}), 0);
}

TEST_F(Session, ProtocolErrors) {
  const std::string unknown = "Unknown op \"OPEN\": open, read or act.";
  // Each pair is a request and its exact reply. A missing op, an op that is not a string and a
  // request that is not an object all count as an empty op name, so malformed input gets an
  // ordinary bad_request reply instead of an exception.
  const std::pair<Json, Json> cases[] = {
      {{{"op", "OPEN"}}, {{"ok", false}, {"error", "bad_request"}, {"message", unknown}}},
      {Json::object(), {{"ok", false}, {"error", "bad_request"}, {"message", "Unknown op \"\": open, read or act."}}},
      {Json::array(), {{"ok", false}, {"error", "bad_request"}, {"message", "Unknown op \"\": open, read or act."}}},
      {{{"op", 5}}, {{"ok", false}, {"error", "bad_request"}, {"message", "Unknown op \"\": open, read or act."}}},
      {{{"op", "open"}, {"app", "chrome"}, {"page", "site:example.com"}, {"read_only", true}},
       {{"ok", false}, {"error", "not_allowed"}, {"message", "Read-only pages are the home router's own (router:<its address>)."}}},
      {{{"op", "open"}, {"app", "safari"}},
       {{"ok", false},
        {"error", "not_allowed"},
        {"message", "Only these apps may be operated: settings, control_panel, device_manager, chrome, edge, firefox."}}},
      {{{"op", "grant"}, {"device", "camera"}}, {{"ok", false}, {"error", "not_supported"}, {"message", "Only on a Mac."}}},
  };
  for (const auto& [request, reply] : cases) EXPECT_EQ(op(request), reply) << request;
  // This pins the text form too: the keys come out in alphabetical order and the quotes inside the
  // message are escaped. The middle part is an ordinary literal, so each \\\" in it stands for a
  // backslash and a quote in the expected text.
  EXPECT_EQ(to_json_text(op({{"op", "OPEN"}})), R"({"error":"bad_request","message":")" + std::string("Unknown op \\\"OPEN\\\": open, read or act.") + R"(","ok":false})");
  EXPECT_EQ(code_of(op({{"op", "act"}, {"ref", "b1"}, {"action", "invoke"}})), "not_open");
  // A read_only that is not a JSON bool is no read-only open.
  EXPECT_EQ(op({{"op", "open"}, {"app", "chrome"}, {"page", "site:example.com"}, {"read_only", "yes"}})["ok"], true);
}

TEST_F(Session, BrowserSitePagesAndOffSite) {
  Json site = op({{"op", "open"}, {"app", "chrome"}, {"page", "https://Example.com/"}});
  ASSERT_EQ(site["ok"], true) << site;
  EXPECT_EQ(site["app"], "chrome");
  EXPECT_NE(site["outline"].get<std::string>().find("Example Domain"), std::string::npos) << site;
  // Open again while the browser shows the site: nothing new is opened.
  auto shell_calls = [&] {
    int n = 0;
    // The assignment binds last, so each logged call adds 1 if it is either kind of launch and 0
    // otherwise.
    for (auto& c : sim->calls()) n += c.method == "shell_execute" || c.method == "spawn";
    return n;
  };
  sim->set_call_log(true);
  // Taken after the log is switched on, so the check compares a difference and holds whatever the
  // log already contains. The open that follows names the same site in another form, without https
  // and the capital letter, and must still be recognised.
  const int before = shell_calls();
  ASSERT_EQ(op({{"op", "open"}, {"app", "chrome"}, {"page", "site:example.com"}, {"path", Json::array({1})}})["ok"], true);
  EXPECT_EQ(shell_calls(), before);

  // A page that never shows the named site: refused once the window wait is over.
  sim->edit([](Model& m) {
    m.web_pages["https://shop.example.org"] = {"Shop", {node(R"({"type":"text","name":"Shop"})")}};
    // The same hook is installed under 1999 indexes so that the address is overwritten again and
    // again during the wait. A single overwrite would not show that the refusal holds through the
    // whole window wait.
    for (int i = 1; i < 2000; ++i) {
      m.on_listing[i] = [](Model& model) {
        for (auto& w : model.windows) {
          for (auto& c : w.root->children) {
            if (c->control_type == 50030 && c->value) c->value->text = "https://elsewhere.net/";
          }
        }
      };
    }
  });
  const auto start = clock->elapsed();
  Json off = op({{"op", "open"}, {"app", "chrome"}, {"page", "site:shop.example.org"}});
  EXPECT_EQ(off, (Json{{"ok", false},
                       {"error", "off_site"},
                       {"message", "Chrome shows another page than shop.example.org: Tinkerly reads only the website "
                                   "the user named and the browser's settings. Open it again or give the user steps."}}));
  // Time is virtual, so these bounds don't depend on the speed of the machine: ten seconds of
  // waiting, with less than one second left over for the last pauses.
  EXPECT_GE(clock->elapsed() - start, 10s);
  EXPECT_LT(clock->elapsed() - start, 11s);
}

TEST_F(Session, PageRulesRefusePrivatePages) {
  // Each of the three pages shows a selected item about accounts, privacy or payment, and each is
  // reached by one of the requests below.
  sim->edit([](Model& m) {
    m.settings_pages[""] = node(R"({"type":"window","name":"Settings","children":[
      {"type":"list","name":"Navigation","children":[
        {"type":"listitem","name":"Home","selected":false},
        {"type":"listitem","name":"Accounts","selected":true}]}]})");
    m.settings_pages["network"] = node(R"({"type":"window","name":"Settings","children":[
      {"type":"list","name":"Navigation","children":[{"type":"listitem","name":"Privacy & security","selected":true}]}]})");
    m.web_pages["https://shop.example.com/pay"] = {"Checkout", {node(R"({"type":"group","children":[
      {"type":"tabitem","name":"Payment methods","selected":true}]})")}};
  });
  const std::string refused =
      "This page is about passwords, accounts, payment, privacy or security: Tinkerly leaves it to the user. Go back "
      "or give the user steps.";
  for (const Json& request : {Json{{"op", "open"}, {"app", "settings"}},
                              Json{{"op", "open"}, {"app", "settings"}, {"page", "network"}},
                              Json{{"op", "open"}, {"app", "chrome"}, {"page", "site:shop.example.com/pay"}}}) {
    // Comparing the whole reply also proves that no outline of the private page slips out beside
    // the error. The requests share one session, so a refusal must leave nothing behind that
    // changes the next one.
    EXPECT_EQ(op(request), (Json{{"ok", false}, {"error", "page_not_allowed"}, {"message", refused}})) << request;
  }
  // Nothing was stored: a read still has nothing open.
  EXPECT_EQ(code_of(op({{"op", "read"}})), "not_open");
}

TEST_F(Session, CredentialPromptIsNeverRead) {
  sim->edit([](Model& m) {
    m.settings_pages["network"] = node(R"({"type":"window","name":"Settings","children":[
      {"type":"window","name":"Windows Security","modal":true,"children":[
        {"type":"edit","name":"PIN","password":true},
        {"type":"button","name":"Unlock","invoke":true}]}]})");
  });
  Json reply = op({{"op", "open"}, {"app", "settings"}, {"page", "network"}});
  EXPECT_EQ(code_of(reply), "needs_auth");
  EXPECT_EQ(reply["message"],
            "macOS is asking for the user's Touch ID or password to allow this: Tinkerly never reads or operates that "
            "prompt. It stays open for the user.");
  EXPECT_EQ(reply.size(), 3u);  // no outline
  // The prompt blocks neither the session nor other pages: opening another settings page still
  // works.
  ASSERT_EQ(op(open_wifi())["ok"], true);
  // The second value is true here and false in the tests that met no credential prompt. The
  // successful open in between does not clear it.
  EXPECT_EQ(manager->end_a11y_session(), (a11y::SessionEnd{true, true}));
}

TEST_F(Session, ReadWaitsForTheWindowToSettle) {
  ASSERT_EQ(op(open_wifi())["ok"], true);
  // A window that keeps changing: the read answers after the read wait with the last state.
  clock->on_advance([this](std::chrono::milliseconds t) {
    sim->edit([t](Model& m) { rename_live(m, "Network & internet", "Network & internet " + std::to_string(t.count())); });
  });
  auto start = clock->elapsed();
  Json busy = op({{"op", "read"}, {"full", true}});
  ASSERT_EQ(busy["ok"], true) << busy;
  // The read gives up on a quiet window after 3 s and answers anyway. The extra 400 ms leaves room
  // for the pauses around that limit.
  EXPECT_GE(clock->elapsed() - start, 3s);
  EXPECT_LT(clock->elapsed() - start, 3400ms);
  clock->on_advance(nullptr);

  // A window that is gone: no_window once the read wait is over.
  sim->edit([](Model& m) {
    while (!m.windows.empty()) m.close_window(m.windows.back().hwnd);
  });
  // The first read used up virtual time, so the start is taken anew. A missing window is not
  // reported at once: the read spends the same 3 s waiting for it.
  start = clock->elapsed();
  EXPECT_EQ(code_of(op({{"op", "read"}})), "no_window");
  EXPECT_GE(clock->elapsed() - start, 3s);
  EXPECT_LT(clock->elapsed() - start, 3400ms);
}

class TakeBack : public Session, public ::testing::WithParamInterface<bool> {};

TEST_P(TakeBack, DuringASettleWait) {
  const bool by_escape = GetParam();
  // The cursor is placed before the open because the watch measures movement from the position it
  // reads 500 ms after it starts.
  sim->edit([](Model& m) { m.cursor = std::pair{100, 100}; });
  ASSERT_EQ(op(open_wifi())["ok"], true);
  const auto watch_start = clock->elapsed() - 200ms;  // the open settled after one pause
  clock->on_advance([this, by_escape, watch_start](std::chrono::milliseconds t) {
    sim->edit([&](Model& m) {
      rename_live(m, "Network & internet", "Network & internet " + std::to_string(t.count()));
      // The cursor is now 3 + 2 = 5 pixels from where it was, one more than the watch tolerates.
      // The step at 600 ms makes only 3 + 1 = 4.
      if (t - watch_start >= 700ms) {
        if (by_escape) m.escape = true;
        else m.cursor = std::pair{103, 102};
      } else if (t - watch_start >= 600ms && !by_escape) {
        m.cursor = std::pair{103, 101};  // 4 pixels away: not yet
      }
    });
  });
  Json reply = op({{"op", "read"}});
  EXPECT_EQ(reply, (Json{{"ok", false},
                         {"error", "user_took_control"},
                         {"message", "The user took back control. Don't operate apps again in this task."}}));
  // The constant renaming would keep the read waiting for its full 3 s. Answering within 300 ms of
  // the move shows that a settle wait notices the taken control and stops early.
  EXPECT_GE(clock->elapsed() - watch_start, 700ms);
  EXPECT_LT(clock->elapsed() - watch_start, 1000ms);
  clock->on_advance(nullptr);
  // The watch closes the banner on its own thread, possibly after the op has already answered, so
  // this has to wait.
  EXPECT_TRUE(eventually([] { return !the_app().banner_shown(); }));
  // The refusal lasts: later ops of this session get the same error, whatever they ask for.
  EXPECT_EQ(code_of(op({{"op", "finish"}})), "user_took_control");
  EXPECT_EQ(code_of(op(open_wifi())), "user_took_control");
  EXPECT_EQ(manager->end_a11y_session(), (a11y::SessionEnd{true, false}));
}
// false runs the mouse case and true the Esc case.
INSTANTIATE_TEST_SUITE_P(MouseAndEsc, TakeBack, ::testing::Values(false, true));

// The watch alone, on a scripted cursor.
TEST(Watch, MovesEscAndEnd) {
  // Answers the cursor and Esc questions from the virtual time and gives fixed replies to the
  // rest. cursor and clock have no default and must be set before use, since calling an empty
  // std::function throws.
  struct Script final : a11y::Backend {
    std::function<std::optional<std::pair<double, double>>(std::chrono::milliseconds)> cursor;
    std::function<bool(std::chrono::milliseconds)> esc = [](auto) { return false; };
    std::shared_ptr<VirtualClock> clock;
    bool is_trusted() override { return true; }
    a11y::Result<void> open_target(const a11y::Target&) override { return {}; }
    a11y::Result<a11y::Element> read_window(a11y::AppKind) override { return a11y::Element{}; }
    a11y::Result<void> act_on_element(std::string_view, a11y::Action, std::optional<std::string_view>) override { return {}; }
    std::optional<std::pair<double, double>> cursor_position() override { return cursor(clock->elapsed()); }
    bool escape_pressed() override { return esc(clock->elapsed()); }
    std::vector<std::string> user_names() override { return {}; }
    std::optional<std::string> current_window_id() override { return std::nullopt; }
    a11y::Result<void> focus_window(std::string_view) override { return {}; }
  };
  struct Case {
    const char* name;
    std::function<std::optional<std::pair<double, double>>(std::chrono::milliseconds)> cursor;
    bool esc_from_start;
    std::optional<std::chrono::milliseconds> taken_at;  // none: still watching at 3 s
  };
  using P = std::optional<std::pair<double, double>>;
  // The reference is read at 500 ms, then the watch polls every 50 ms and takes over once the
  // horizontal and vertical distances add up to more than 4. The drift stands at 15 for the
  // reference, 19 at 900 ms (4 away, not enough) and 19.5 at 950 ms. The jump at 100 ms is already
  // part of the reference. Esc works without any cursor, but first counts at the 550 ms poll.
  const std::vector<Case> cases = {
      {"3 right 1 down", [](auto t) { return t >= 600ms ? P{{13, 11}} : P{{10, 10}}; }, false, std::nullopt},
      {"3 right 2 down", [](auto t) { return t >= 600ms ? P{{13, 12}} : P{{10, 10}}; }, false, 600ms},
      {"slow drift", [](auto t) { return P{{10.0 + static_cast<double>(t.count()) / 100.0, 10}}; }, false, 950ms},
      {"moved before the reference", [](auto t) { return t >= 100ms ? P{{50, 50}} : P{{10, 10}}; }, false, std::nullopt},
      {"no cursor, Esc held", [](auto) { return P{}; }, true, 550ms},
  };
  for (const auto& c : cases) {
    auto clock = std::make_shared<VirtualClock>();
    auto watching = std::make_shared<std::atomic<bool>>(true);
    auto took = std::make_shared<std::atomic<bool>>(false);
    int closes = 0;
    // Clearing the flag at 3 s is what ends the cases where control is never taken; without it the
    // watch would poll forever. The watch runs on the test thread, the sole participant, so each
    // sleep moves time at once.
    clock->on_advance([&](std::chrono::milliseconds t) {
      if (t >= 3s) watching->store(false);
    });
    session::WatchEnv env{[&] {
                            auto b = std::make_unique<Script>();
                            b->cursor = c.cursor;
                            b->clock = clock;
                            if (c.esc_from_start) b->esc = [](auto) { return true; };
                            return b;
                          },
                          clock, [&] { ++closes; }};
    session::watch_user_control({watching, took}, env);
    if (c.taken_at) {
      EXPECT_TRUE(took->load()) << c.name;
      EXPECT_EQ(clock->elapsed(), *c.taken_at) << c.name;
      // The banner close is asked for exactly once when control is taken, and not at all when the
      // session simply ends.
      EXPECT_EQ(closes, 1) << c.name;
    } else {
      EXPECT_FALSE(took->load()) << c.name;
      EXPECT_EQ(closes, 0) << c.name;
    }
  }
  // The session ends within the first 500 ms: the watch wakes, sees it and ends without taking control.
  auto clock = std::make_shared<VirtualClock>();
  // The flag is down before the watch begins and Esc reads as pressed throughout, so the result
  // shows that the flag is checked before the keys. The elapsed 500 ms shows that the first wait
  // is not cut short.
  auto watching = std::make_shared<std::atomic<bool>>(false);
  auto took = std::make_shared<std::atomic<bool>>(false);
  session::WatchEnv env{[&] {
                          auto b = std::make_unique<Script>();
                          b->cursor = [](auto) { return P{{0, 0}}; };
                          b->esc = [](auto) { return true; };
                          b->clock = clock;
                          return b;
                        },
                        clock, nullptr};
  session::watch_user_control({watching, took}, env);
  EXPECT_FALSE(took->load());
  EXPECT_EQ(clock->elapsed(), 500ms);
}

// The watch over the real backend, with Esc from a scripted key source in virtual time: a tap that starts and
// ends between two 50 ms polls still takes control back.
TEST(Watch, ShortEscTapsBetweenPolls) {
  using Tap = std::pair<std::chrono::milliseconds, std::chrono::milliseconds>;  // down at, up at
  struct ScriptedKeys final : plat::sim::InputSource {
    std::shared_ptr<VirtualClock> clock;
    std::vector<Tap> taps;
    std::optional<std::pair<std::int32_t, std::int32_t>> cursor_pos() override { return std::pair{10, 10}; }
    std::unique_ptr<plat::EscapeReader> escape_reader() override {
      struct Reader final : plat::EscapeReader {
        // A plain pointer back to the source, which must outlive the reader. The shared pointer
        // held by the test loop sees to that.
        ScriptedKeys* keys;
        std::chrono::milliseconds last;
        plat::EscapeState read() override {
          const auto now = keys->clock->elapsed();
          plat::EscapeState state;
          for (const auto& [down, up] : keys->taps) {
            // The key is down from the press up to, but not including, the release.
            state.down = state.down || (down <= now && now < up);
            // Counts presses after the previous read and up to now, so one press is reported by a
            // single read. For the tap from 610 to 615 ms, the read at 650 finds the key up again,
            // but 600 < 610 <= 650 still reports it.
            state.pressed_since_last_read = state.pressed_since_last_read || (last < down && down <= now);
          }
          last = now;
          return state;
        }
      };
      auto reader = std::make_unique<Reader>();
      reader->keys = this;
      // Presses up to the making of the reader don't count as new. A key held since 0 ms is
      // therefore noticed through down and not as a fresh press.
      reader->last = clock->elapsed();
      return reader;
    }
  };
  struct Case {
    const char* name;
    std::vector<Tap> taps;
    std::optional<std::chrono::milliseconds> taken_at;  // none: still watching at 3 s
  };
  // The read at 500 ms sets the reference. A press at 501 ms falls after it and is seen at 550,
  // while one at 300 ms lies before it and is ignored.
  const std::vector<Case> cases = {
      {"a 5 ms tap between the polls at 600 and 650 ms", {{610ms, 615ms}}, 650ms},
      {"a tap just after the reference read", {{501ms, 502ms}}, 550ms},
      {"a tap while the watch waits to begin", {{300ms, 305ms}}, std::nullopt},
      {"held from the start", {{0ms, 10s}}, 550ms},
  };
  for (const auto& c : cases) {
    auto clock = std::make_shared<VirtualClock>();
    auto keys = std::make_shared<ScriptedKeys>();
    keys->clock = clock;
    keys->taps = c.taps;
    auto sim = plat::sim::SimDesktop::create();
    sim->set_input_source(keys);
    auto watching = std::make_shared<std::atomic<bool>>(true);
    auto took = std::make_shared<std::atomic<bool>>(false);
    clock->on_advance([&](std::chrono::milliseconds t) {
      if (t >= 3s) watching->store(false);
    });
    // The close callback is empty here, so the cases that take control also need the watch to cope
    // without one.
    session::WatchEnv env{[&] { return a11y::win_backend_new(sim); }, clock, nullptr};
    session::watch_user_control({watching, took}, env);
    EXPECT_EQ(took->load(), c.taken_at.has_value()) << c.name;
    if (c.taken_at) {
      EXPECT_EQ(clock->elapsed(), *c.taken_at) << c.name;
    }
  }
}

TEST_F(Session, PopupsListDialogs) {
  sim->edit([](Model& m) {
    m.settings_pages[""] = node(R"({"type":"window","name":"Settings","children":[
      {"type":"button","name":"Outside","invoke":true},
      {"type":"window","name":" Restart now? ","modal":true,"children":[
        {"type":"text","name":"Your PC will restart."},
        {"type":"window","name":"Inner","modal":true,"children":[{"type":"button","name":"Later","invoke":true}]},
        {"type":"button","name":"Restart","invoke":true}]}]})");
  });
  Json reply = op({{"op", "popups"}, {"app", "settings"}});
  ASSERT_EQ(reply["ok"], true) << reply;
  // The nested modal is not listed by itself: its button is folded into the outer dialog, in
  // document order, which puts "Later" before "Restart". "Outside" is missing because it belongs
  // to no dialog, and the title comes back without its outer spaces.
  ASSERT_EQ(reply["popups"].size(), 1u) << reply;
  const Json& popup = reply["popups"][0];
  EXPECT_EQ(popup["auth"], false);
  EXPECT_EQ(popup["title"], "Restart now?");
  EXPECT_EQ(popup["text"], "Your PC will restart.");
  ASSERT_EQ(popup["buttons"].size(), 2u) << popup;
  EXPECT_EQ(popup["buttons"][0]["name"], "Later");
  EXPECT_EQ(popup["buttons"][1]["name"], "Restart");
  EXPECT_TRUE(popup["buttons"][1]["ref"].is_string()) << popup;
  EXPECT_EQ(watches.load(), 0);  // popups is no acting op

  sim->edit([](Model& m) {
    m.settings_pages["network"] = node(R"({"type":"window","name":"Settings","children":[
      {"type":"text","name":"Contoso wants to make changes to your device."}]})");
  });
  // The edit above changes a Settings page, while this asks about another app. Finding no dialog
  // gives an empty array and not a missing key.
  EXPECT_EQ(op({{"op", "popups"}, {"app", "control_panel"}})["popups"], Json::array());
}

TEST_F(Session, RouterLoginOpensLogsInAndEndsTheSession) {
  core::CommandBodies bodies;
  session::register_session_commands(bodies);
  // std::get throws if the command was registered as another kind of body, so this also pins
  // router_login as a task.
  auto& body = std::get<core::TaskBody>(bodies.at("router_login"));
  auto call = [&](std::string page) {
    core::CommandArgs args(Json{{"page", page}, {"secret", "hunter2"}}, {});
    // Blocks until the coroutine has finished, which keeps the local args alive for as long as the
    // body may use them.
    return asio::co_spawn(the_app().runtime().io(), body(args, {nullptr, "main"}), asio::use_future).get();
  };
  // The prefix must be written in lower case and be followed by an address. Both pages are refused
  // before a backend is made.
  EXPECT_EQ(call("Router:192.168.1.1"), core::Answer(Json{{"ok", false}, {"error", "not_allowed"}}));
  EXPECT_EQ(call("router"), core::Answer(Json{{"ok", false}, {"error", "not_allowed"}}));
  EXPECT_EQ(backends.load(), 0);  // no session was touched

  // The demo router's login screen stays after the press: not logged in; the session ends all the same.
  Json answer = session::router_login_blocking(*manager, "chrome", "router:192.168.1.1", "hunter2");
  // ok means that the attempt was carried through, not that it succeeded; logged_in tells that.
  // The next check makes sure the reply never repeats the secret.
  EXPECT_EQ(answer, (Json{{"ok", true}, {"logged_in", false}, {"error", nullptr}}));
  EXPECT_EQ(answer.dump().find("hunter2"), std::string::npos);
  EXPECT_EQ(watches.load(), 1);
  EXPECT_EQ(manager->end_a11y_session(), (a11y::SessionEnd{false, false}));  // already ended
  // A well-formed router page with a public address is refused as well. Unlike the command's early
  // refusal above, this reply carries logged_in.
  Json refused = session::router_login_blocking(*manager, "chrome", "router:8.8.8.8", "x");
  EXPECT_EQ(refused, (Json{{"ok", false}, {"logged_in", false}, {"error", "not_allowed"}}));
}

// finish on a Driver whose last act left a Control Panel sheet waiting for its OK.
TEST(Finish, PressesThePendingSheetsOk) {
  auto sim = *plat::sim::SimDesktop::from_world(demo_world());
  auto clock = std::make_shared<VirtualClock>();
  // The driver is used directly, without a session manager or a watch, so the test thread is the
  // clock's only participant.
  a11y::Driver driver(a11y::win_backend_new(sim), clock);
  EXPECT_EQ(a11y::dispatch_op(driver, {{"op", "finish"}}), (Json{{"ok", true}, {"closed", false}}));
  // With no sheet pending, finish returns at once, without a single pause.
  EXPECT_TRUE(clock->sleeps().empty());
  ASSERT_EQ(a11y::dispatch_op(driver, {{"op", "open"}, {"app", "control_panel"}, {"page", "Microsoft.Sound"}})["ok"], true);
  // Set by hand in place of the act that would leave the sheet waiting.
  driver.pending_sheet_kind = a11y::AppKind::ControlPanel;
  EXPECT_EQ(a11y::dispatch_op(driver, {{"op", "finish"}}), (Json{{"ok", true}, {"closed", true}}));
  EXPECT_EQ(driver.pending_sheet_kind, a11y::AppKind::None);
  EXPECT_TRUE(sim->read<bool>([](const Model& m) { return m.windows.empty(); }));  // OK closed the applet
  // The first finish cleared the pending kind, so a repeated one does nothing and still succeeds.
  EXPECT_EQ(a11y::dispatch_op(driver, {{"op", "finish"}}), (Json{{"ok", true}, {"closed", false}}));

  // A disabled OK is never pressed, and the pending sheet is forgotten all the same.
  sim->edit([](Model& m) {
    // The applet is reached through a reference to the stored node, so disabling its button here
    // affects the window that the next open shows.
    plat::sim::NodeRef applet = m.control_panel["Microsoft.Sound"];
    for (auto& c : applet->children) {
      if (c->name == "OK") c->enabled = false;
    }
  });
  ASSERT_EQ(a11y::dispatch_op(driver, {{"op", "open"}, {"app", "control_panel"}, {"page", "Microsoft.Sound"}})["ok"], true);
  driver.pending_sheet_kind = a11y::AppKind::ControlPanel;
  EXPECT_EQ(a11y::dispatch_op(driver, {{"op", "finish"}}), (Json{{"ok", true}, {"closed", false}}));
  EXPECT_EQ(driver.pending_sheet_kind, a11y::AppKind::None);
  // The sheet is still on the screen, which confirms that closed was false because nothing was
  // pressed.
  EXPECT_FALSE(sim->read<bool>([](const Model& m) { return m.windows.empty(); }));
}

}  // namespace
}  // namespace tinkerly::testing
