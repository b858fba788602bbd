/*
 * Tests the Windows backend against a simulated desktop, so no real window or program is involved.
 * The fixture fills a model and starts a backend over it; a typical test then opens a target,
 * reads its window into an element tree and acts on elements by the ids from that tree. Results
 * are checked in the replies, in the model and in the simulator's log of platform calls. Model
 * edits between two calls play the part of the user or of Windows. The tests without the fixture
 * cover the worker's end, the demo world and the tables of mapping and matching functions.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>

#include "a11y/backend/backend.hpp"
#include "a11y/backend/worker.hpp"
#include "platform/automation/sim_desktop.hpp"

namespace tinkerly::a11y {
namespace {

using plat::sim::Model;
using plat::sim::node;
using plat::sim::SimDesktop;

// A backend over a fresh simulated desktop.
class BackendTest : public ::testing::Test {
 protected:
  // The model is filled before start(), so the worker finds the pages, browsers and apps in place
  // from its first job. Tests add to this world through sim->edit.
  void SetUp() override {
    sim = SimDesktop::create();
    sim->edit([](Model& m) {
      m.settings_pages["network-wifi"] = node(R"({"type":"window","name":"Settings","children":[
        {"type":"text","name":"Wi-Fi"},
        {"type":"button","name":"Wi-Fi","toggle":1,"focusable":true},
        {"type":"hyperlink","name":"Show available networks","invoke":true}]})");
      // The page with the empty name is what a Settings target without text opens.
      m.settings_pages[""] = node(R"({"type":"window","name":"Settings"})");
      m.control_panel["Microsoft.Sound"] = node(R"({"type":"window","name":"Sound","children":[
        {"type":"tabitem","name":"Playback","selected":true},{"type":"button","name":"OK","invoke":true}]})");
      m.device_manager = node(R"({"type":"window","name":"Device Manager","children":[
        {"type":"treeitem","name":"Bluetooth","expand":"collapsed"}]})");
      m.browsers.push_back({"chrome.exe", "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe",
                            "Chrome_WidgetWin_1", " - Google Chrome", true});
      m.web_pages["https://example.com/help"] = {"Example help", {node(R"({"type":"group","children":[
        {"type":"hyperlink","name":"Contact","value":"https://example.com/contact","invoke":true},
        {"type":"edit","name":"Search","value":"typed text"}]})")}};
      m.start_apps.push_back({"Calculator", "Microsoft.WindowsCalculator_8wekyb3d8bbwe!App",
                              "C:\\Program Files\\WindowsApps\\CalculatorApp.exe",
                              node(R"({"type":"window","name":"Calculator"})")});
    });
    start();
  }
  void start() { backend = win_backend_new(sim); }
  void stop() { backend.reset(); }
  // The backend goes first, which joins its worker, so the call log is complete and no longer
  // growing when it is checked. These checks run after every fixture test, whatever the test
  // itself looked at.
  void TearDown() override {
    stop();
    EXPECT_EQ(sim->thread_violations(), std::vector<std::string>{});
    for (const auto& call : sim->calls()) {
      // Every automation object is touched on the worker only; the shell runs on its own short thread.
      if (call.method.find("cache") != std::string::npos || call.method == "set_focus") {
        EXPECT_EQ(call.thread, "uia") << call.method;
      }
    }
  }
  // Returns copies in the order of the log. Tests use size() to prove that a call did or didn't
  // happen and back() to look at the latest one.
  std::vector<plat::sim::Call> calls_named(std::string_view method) {
    std::vector<plat::sim::Call> out;
    for (auto& c : sim->calls()) {
      if (c.method == method) out.push_back(c);
    }
    return out;
  }
  // Searches depth first and returns the first match. Text elements are passed over, because a
  // label often has the name of its control: on the Wi-Fi page the text "Wi-Fi" comes before the
  // button, and the tests want the button. The pointer leads into the given tree and is valid only
  // as long as that tree.
  const Element* find(const Element& e, std::string_view name) {
    if (e.name == name && e.kind != ElementKind::Text) return &e;
    for (const auto& c : e.children) {
      if (auto* f = find(c, name)) return f;
    }
    return nullptr;
  }

  // Shared with the backend, so a test can change the world while the worker is running. It also
  // outlives the backend, which is what lets TearDown read the log after stop().
  std::shared_ptr<SimDesktop> sim;
  std::unique_ptr<Backend> backend;
};

TEST_F(BackendTest, OpensAndReadsASettingsPage) {
  ASSERT_TRUE(backend->open_target({AppKind::Settings, "network-wifi"}));
  auto shell = calls_named("shell_execute");
  ASSERT_EQ(shell.size(), 1u);
  EXPECT_EQ(shell[0].args, "ms-settings:network-wifi");
  // The shell call has its own thread, so a slow start can't hold up the automation worker.
  EXPECT_NE(shell[0].thread, "uia");

  // Opening alone doesn't settle on a window; there is an id only after a successful read.
  EXPECT_EQ(backend->current_window_id(), std::nullopt);
  auto window = backend->read_window(AppKind::Settings);
  // The streamed message is evaluated only when the check fails, so error() is never asked of a
  // result that holds a window.
  ASSERT_TRUE(window) << window.error().message;
  EXPECT_EQ(window->kind, ElementKind::Window);
  EXPECT_EQ(window->name, "Settings");
  const Element* wifi = find(*window, "Wi-Fi");
  ASSERT_NE(wifi, nullptr);
  EXPECT_EQ(wifi->kind, ElementKind::Toggle);  // a button with a toggle pattern
  EXPECT_EQ(wifi->toggle, state_on);
  // The vector comparison fixes the order of the actions too, not just which ones are offered.
  EXPECT_EQ(wifi->actions, (std::vector<Action>{Action::Toggle, Action::Focus}));
  auto id = backend->current_window_id();
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, std::to_string(sim->read<plat::Hwnd>([](const Model& m) { return m.windows.front().hwnd; })));

  // The action changes the live button, not the tree already returned, so a second read is needed
  // to see the toggle go from on to off.
  ASSERT_TRUE(backend->act_on_element(wifi->id, Action::Toggle, std::nullopt));
  auto again = backend->read_window(AppKind::Settings);
  ASSERT_TRUE(again);
  EXPECT_EQ(find(*again, "Wi-Fi")->toggle, state_off);
}

TEST_F(BackendTest, ControlPanelAppletAndDeviceManager) {
  ASSERT_TRUE(backend->open_target({AppKind::ControlPanel, "Microsoft.Sound"}));
  auto window = backend->read_window(AppKind::ControlPanel);
  ASSERT_TRUE(window) << window.error().message;
  EXPECT_EQ(window->name, "Sound");
  // The selected tab is reported as a state of the element, on for "selected": true.
  EXPECT_EQ(find(*window, "Playback")->selected, state_on);

  ASSERT_TRUE(backend->open_target({AppKind::DeviceManager, ""}));
  auto dm = backend->read_window(AppKind::DeviceManager);
  ASSERT_TRUE(dm) << dm.error().message;
  const Element* bt = find(*dm, "Bluetooth");
  ASSERT_NE(bt, nullptr);
  EXPECT_EQ(bt->kind, ElementKind::TreeItem);
  // Collapsed is off, not absent. An element that can't expand at all has state_none, as the leaf
  // in WalkRules shows.
  EXPECT_EQ(bt->expand, state_off);
  ASSERT_TRUE(backend->act_on_element(bt->id, Action::Expand, std::nullopt));

  auto spawns = calls_named("spawn");
  // The log covers the whole test, so the applet is entry 0 and Device Manager entry 1; the reads
  // and the expand action start no program.
  ASSERT_EQ(spawns.size(), 2u);
  EXPECT_EQ(spawns[0].args, "C:\\Windows\\System32\\control.exe /name Microsoft.Sound");
  EXPECT_TRUE(spawns[0].env_add.empty());
  EXPECT_EQ(spawns[1].args, "C:\\Windows\\System32\\mmc.exe devmgmt.msc");
  // With this variable Windows starts the program with the caller's own rights instead of asking
  // for elevation. The Control Panel start above gets no such addition.
  EXPECT_EQ(spawns[1].env_add, (std::vector<std::pair<std::string, std::string>>{{"__COMPAT_LAYER", "RunAsInvoker"}}));
}

// Faults stay in the model once set, so each later case uses a target that the earlier faults
// don't reach: control.exe keeps failing with 5 while Device Manager and Settings are tried.
TEST_F(BackendTest, ProgramStartFailures) {
  sim->edit([](Model& m) { m.spawn_errors["control.exe"] = 740; });
  EXPECT_EQ(backend->open_target({AppKind::ControlPanel, ""}).error().code, code::elevated);
  // Unlike 740, which has a reply code of its own, error 5 is reported as a plain start failure
  // with the system's text and number.
  sim->edit([](Model& m) { m.spawn_errors["control.exe"] = 5; });
  EXPECT_EQ(backend->open_target({AppKind::ControlPanel, ""}).error().message,
            "Could not start control.exe: Access is denied. (os error 5)");
  // Program paths are built from this variable, as in C:\Windows\System32\mmc.exe, so without it
  // the start fails before there is a path to run.
  sim->edit([](Model& m) { m.env.erase("SystemRoot"); });
  EXPECT_EQ(backend->open_target({AppKind::DeviceManager, ""}).error().message,
            "Windows' folder is not known (SystemRoot is not set).");
  sim->edit([](Model& m) { m.shell_fails = true; });
  EXPECT_EQ(backend->open_target({AppKind::Settings, ""}).error().message,
            "Windows could not open that Settings page.");
}

TEST_F(BackendTest, BrowserPageWithAddress) {
  // Chrome is installed in the model but has no window, and a read doesn't start it.
  EXPECT_EQ(backend->read_window(AppKind::Chrome).error().message, "Chrome has no window open yet.");
  ASSERT_TRUE(backend->open_target({AppKind::Chrome, "site:example.com/help"}));
  EXPECT_EQ(calls_named("shell_execute").back().args, "chrome.exe | https://example.com/help");
  auto window = backend->read_window(AppKind::Chrome);
  ASSERT_TRUE(window) << window.error().message;
  // A browser read has the fixed id "w" at its root, and its name is the page's title without the
  // browser's suffix.
  EXPECT_EQ(window->id, "w");
  EXPECT_EQ(window->name, "Example help");
  EXPECT_EQ(window->link, "https://example.com/help");
  ASSERT_EQ(window->children.size(), 1u);
  const Element& page = window->children[0];
  EXPECT_EQ(page.kind, ElementKind::Group);
  EXPECT_EQ(page.name, "");
  const Element* link = find(page, "Contact");
  ASSERT_NE(link, nullptr);
  // The model holds the address as the hyperlink's value. The backend moves it to the link field
  // and leaves the value empty, so an address is never mistaken for content.
  EXPECT_EQ(link->link, "https://example.com/contact");
  EXPECT_EQ(link->value, std::nullopt);
  EXPECT_EQ(find(page, "Search")->value, std::nullopt);  // no typed text from web edit fields
}

TEST_F(BackendTest, BrowserAddressGuardAndFolderSearch) {
  sim->edit([](Model& m) {
    m.browsers.clear();
    // The last field is false here and true for Chrome in the fixture. With false, the browser is
    // started through spawn with its full path and not by name through the shell.
    m.browsers.push_back({"msedge.exe", "C:\\Users\\alex\\AppData\\Local\\Microsoft\\EdgeCore\\120.0.1\\msedge.exe",
                          "Chrome_WidgetWin_1", " - Edge", false});
    m.env["LOCALAPPDATA"] = "C:\\Users\\alex\\AppData\\Local";
    // Two version folders hold the program. Highest by text order would be 99.0.5, since "9" sorts
    // after "1", so the expected 120.0.1 shows that such an order isn't used.
    m.files.insert("c:\\users\\alex\\appdata\\local\\microsoft\\edgecore\\120.0.1\\msedge.exe");
    m.files.insert("c:\\users\\alex\\appdata\\local\\microsoft\\edgecore\\99.0.5\\msedge.exe");
  });
  // A space, a tab, a quote and a control character: the first three could split or extend the
  // command line, turning "--x" into a switch of its own. The target still opens, but with an
  // empty argument, which is why the expected command line ends in a space.
  for (std::string bad : {"site:a.com --x", "site:a.com\t--x", "site:\"a.com", "site:a.com\x7f"}) {
    ASSERT_TRUE(backend->open_target({AppKind::Edge, bad}));
    EXPECT_EQ(calls_named("spawn").back().args,
              "C:\\Users\\alex\\AppData\\Local\\Microsoft\\EdgeCore\\120.0.1\\msedge.exe ");  // empty argument
  }
  ASSERT_TRUE(backend->open_target({AppKind::Edge, "camera"}));
  EXPECT_EQ(calls_named("spawn").back().args,
            "C:\\Users\\alex\\AppData\\Local\\Microsoft\\EdgeCore\\120.0.1\\msedge.exe edge://settings/content/camera");
  // Clearing the browser list above took everything but Edge away, so Firefox is reported as not
  // installed.
  EXPECT_EQ(backend->open_target({AppKind::Firefox, ""}).error().message, "Firefox is not installed.");
}

TEST_F(BackendTest, StartMenuAppsAndBlockedApps) {
  ASSERT_TRUE(backend->open_target({AppKind::App, "calc"}));
  auto lookup = calls_named("run_capture");
  ASSERT_EQ(lookup.size(), 1u);
  // The wanted name travels in an environment variable and not in the command, so its characters
  // can't be read as part of a script. "calc" is enough to find Calculator.
  EXPECT_EQ(lookup[0].env_add, (std::vector<std::pair<std::string, std::string>>{{"TINKERLY_APP", "calc"}}));
  EXPECT_EQ(calls_named("shell_execute").back().args, "shell:AppsFolder\\Microsoft.WindowsCalculator_8wekyb3d8bbwe!App");
  auto window = backend->read_window(AppKind::App);
  ASSERT_TRUE(window) << window.error().message;
  EXPECT_EQ(window->name, "Calculator");

  // Already running: brought to the front, not started again.
  ASSERT_TRUE(backend->open_target({AppKind::App, "Calculator"}));
  // Still the single call from the first open. The window found by the running app's name made a
  // second start unnecessary.
  EXPECT_EQ(calls_named("shell_execute").size(), 1u);

  sim->edit([](Model& m) { m.start_apps.push_back({"KeePass Password Safe", "KeePass", "C:\\kp.exe", nullptr}); });
  auto blocked = backend->open_target({AppKind::App, "keepass"});
  ASSERT_FALSE(blocked);
  // The lower-case request still finds the installed KeePass entry's block, and the refusal has
  // its own code, apart from an app that isn't installed.
  EXPECT_EQ(blocked.error().code, code::not_allowed);
  EXPECT_EQ(blocked.error().message,
            "Tinkerly never operates password managers, keychains or credential stores: passwords are the user's.");

  EXPECT_EQ(backend->open_target({AppKind::App, "Spotify"}).error().message, "No app called Spotify is installed.");
  // Counting the lookups before and after shows that "calc*" is refused by its form alone, before
  // the list of apps is asked for.
  auto before = calls_named("run_capture").size();
  EXPECT_EQ(backend->open_target({AppKind::App, "calc*"}).error().message, "That is not an app's name.");
  EXPECT_EQ(calls_named("run_capture").size(), before);

  // The lookup ends with status 0, but its output can't be used as a list. That is an error and
  // not an empty Start menu, which would wrongly say that the app isn't installed.
  sim->edit([](Model& m) { m.capture_override = plat::CaptureResult{true, 0, 0, "only one line\r\n"}; });
  EXPECT_EQ(backend->open_target({AppKind::App, "x"}).error().message,
            "The Start menu's apps could not be listed (exit 0).");
  // Here the reply gives system error 2 with its text in place of an exit status.
  sim->edit([](Model& m) { m.capture_override = plat::CaptureResult{false, 2, 0, ""}; });
  EXPECT_EQ(backend->open_target({AppKind::App, "x"}).error().message,
            "The Start menu's apps could not be listed: The system cannot find the file specified. (os error 2)");
}

TEST_F(BackendTest, SecureDesktopAndElevatedWindows) {
  ASSERT_TRUE(backend->open_target({AppKind::Settings, "network-wifi"}));
  auto first = backend->read_window(AppKind::Settings);
  ASSERT_TRUE(first);
  // The id is kept for the whole test, as the failing reads below bring no new tree.
  std::string wifi = find(*first, "Wi-Fi")->id;

  sim->edit([](Model& m) { m.input_desktop = "Winlogon"; });
  EXPECT_EQ(backend->read_window(AppKind::Settings).error().code, code::secure_desktop);
  EXPECT_EQ(backend->act_on_element(wifi, Action::Toggle, std::nullopt).error().code, code::secure_desktop);
  // When the input desktop can't be named, it counts as the secure one, so the doubtful case is
  // refused.
  sim->edit([](Model& m) { m.input_desktop = std::nullopt; });
  EXPECT_EQ(backend->read_window(AppKind::Settings).error().code, code::secure_desktop);
  sim->edit([](Model& m) {
    // The upper-case name passes the desktop check, so case doesn't matter there. The read gets as
    // far as the process's elevation and fails on that instead.
    m.input_desktop = "DEFAULT";
    for (auto& [pid, p] : m.processes) p.elevation = plat::Elevation::Elevated;
  });
  EXPECT_EQ(backend->read_window(AppKind::Settings).error().code, code::elevated);
  EXPECT_TRUE(backend->act_on_element(wifi, Action::Toggle, std::nullopt));  // the last map stays usable
}

// The windows are added to the model directly, so their Start menu entries need no window of their
// own: open_target finds the programs already running.
TEST_F(BackendTest, TreeLimits) {
  sim->edit([](Model& m) {
    auto wide = node(R"({"type":"window","name":"Wide"})");
    for (int i = 0; i < 5000; ++i) wide->children.push_back(node(R"({"type":"button","invoke":true})"));
    m.add_window(m.add_process("C:\\Apps\\wide.exe"), wide);
    // Each turn of the loop hangs one more group below the last, which makes a chain of 60 levels
    // under the window.
    auto deep = node(R"({"type":"window","name":"Deep"})");
    auto at = deep;
    for (int i = 0; i < 60; ++i) {
      at->children.push_back(node(R"({"type":"group"})"));
      at = at->children.back();
    }
    m.add_window(m.add_process("C:\\Apps\\deep.exe"), deep);
    m.start_apps.push_back({"Wide", "wide", "C:\\Apps\\wide.exe", nullptr});
    m.start_apps.push_back({"Deep", "deep", "C:\\Apps\\deep.exe", nullptr});
  });
  ASSERT_TRUE(backend->open_target({AppKind::App, "Wide"}));
  auto wide = backend->read_window(AppKind::App);
  ASSERT_TRUE(wide) << wide.error().message;
  // Of the 5000 buttons, 1500 - 1 = 1499 are returned. Reaching the limit shortens the tree and
  // isn't an error.
  EXPECT_EQ(wide->children.size(), 1499u);  // 1500 visited with the window itself

  ASSERT_TRUE(backend->open_target({AppKind::App, "Deep"}));
  auto deep = backend->read_window(AppKind::App);
  ASSERT_TRUE(deep) << deep.error().message;
  int depth = 0;
  // Follows the first child down and counts the steps from the window. The chain has 60 levels,
  // and the reading stops after 40.
  for (const Element* e = &*deep; !e->children.empty(); e = &e->children[0]) ++depth;
  EXPECT_EQ(depth, 40);
}

TEST_F(BackendTest, WalkRules) {
  sim->edit([](Model& m) {
    auto label = node(R"({"type":"text","name":"Volume"})");
    // The checks below go by position, and the order here isn't quite the order there: "Hidden
    // wrapper" is replaced by its child and "Broken" is dropped, so what follows "Broken" moves up
    // by one place.
    auto root = node(R"({"type":"window","name":"Mixer","children":[
      {"type":"slider","range":{"value":37.5,"min":0,"max":100},"focusable":true},
      {"type":"combobox","name":"Output","value":" ","selection":true,"children":[
        {"type":"list","children":[{"type":"listitem","name":"Speakers","selected":true}]}]},
      {"type":"edit","name":"Note","value":"hello"},
      {"type":"edit","name":"Secret","password":true,"value":"hunter2"},
      {"type":"custom","name":"Only invoke","invoke":true},
      {"type":"custom","name":"Only select","selected":false},
      {"type":"custom","name":"Plain"},
      {"type":"treeitem","name":"Leaf","expand":"leaf"},
      {"type":"button","name":"Hidden wrapper","control_view":false,"children":[{"type":"button","name":"Inner"}]},
      {"type":"button","name":"Broken","runtime_id":"unreadable","children":[{"type":"button","name":"Lost"}]},
      {"type":"window","name":"Dialog","modal":true,"automation_id":"dlg"},
      {"type":"button","help":"Help name","automation_id":"helpBtn"},
      {"type":"button","runtime_id":[7,-3]},{"type":"text","name":"Twin","runtime_id":[7,-3]}]})");
    // The label comes last, after the slider that it names, so the slider's name must come from
    // the labeled_by link and not from a neighbour read earlier.
    root->children.push_back(label);
    root->children[0]->labeled_by = label;
    m.add_window(m.add_process("C:\\Apps\\mixer.exe"), root);
    m.start_apps.push_back({"Mixer", "mixer", "C:\\Apps\\mixer.exe", nullptr});
  });
  ASSERT_TRUE(backend->open_target({AppKind::App, "Mixer"}));
  auto w = backend->read_window(AppKind::App);
  ASSERT_TRUE(w) << w.error().message;
  const auto& c = w->children;
  ASSERT_GE(c.size(), 12u);
  EXPECT_EQ(c[0].name, "Volume");  // from its label
  EXPECT_EQ(c[0].value, "37.5");
  // A range is enough to offer setting and both steps; Focus is there because the slider is
  // focusable.
  EXPECT_EQ(c[0].actions, (std::vector<Action>{Action::SetValue, Action::Focus, Action::Increment, Action::Decrement}));
  EXPECT_EQ(c[1].kind, ElementKind::ListBox);
  // The combo box's own value is a blank, so the name of the selected item inside it is used.
  EXPECT_EQ(c[1].value, "Speakers");
  EXPECT_EQ(c[2].value, "hello");
  // The password field has "hunter2" in the model, yet the tree has only the flag and no value.
  // The edit box before it does give its text.
  EXPECT_EQ(c[3].value, std::nullopt);
  EXPECT_TRUE(c[3].password);
  // The three custom elements get their kind from what they can do: invoking makes a button,
  // selecting makes an item, and neither makes a group.
  EXPECT_EQ(c[4].kind, ElementKind::Button);
  EXPECT_EQ(c[5].kind, ElementKind::Item);
  EXPECT_EQ(c[5].selected, state_off);
  EXPECT_EQ(c[6].kind, ElementKind::Group);
  // A leaf has the expand pattern but nothing to open, so it has no expand state and offers no
  // actions.
  EXPECT_EQ(c[7].expand, state_none);
  EXPECT_TRUE(c[7].actions.empty());
  EXPECT_EQ(c[8].name, "Inner");  // the filtered wrapper's child takes its place
  // The dialog is child 10 in the model and 9 here, because "Broken" has no readable runtime id
  // and is left out with everything below it. Being modal decides the role, ahead of the
  // automation id "dlg".
  EXPECT_EQ(c[9].role, "AXDialog");
  // Without a name of its own the button takes its help text, and its automation id serves as the
  // role.
  EXPECT_EQ(c[10].name, "Help name");
  EXPECT_EQ(c[10].role, "helpBtn");
  // The id is made of the runtime id's numbers joined by dots, with a minus sign kept.
  EXPECT_EQ(c[11].id, "7.-3");
  // Leaving out an element leaves out its children too, in contrast to the filtered wrapper, whose
  // child is kept.
  EXPECT_EQ(find(*w, "Lost"), nullptr);
  // The same id twice: the later element is acted on.
  EXPECT_EQ(backend->act_on_element("7.-3", Action::Invoke, std::nullopt).error().message,
            "That element can't do that.");
}

TEST_F(BackendTest, ActionsOnPatterns) {
  sim->edit([](Model& m) {
    auto root = node(R"({"type":"window","name":"Panel","children":[
      {"type":"button","name":"Go","invoke":true},
      {"type":"checkbox","name":"Check","toggle":0},
      {"type":"radiobutton","name":"Radio","selected":false},
      {"type":"treeitem","name":"Tree","expand":"collapsed","scroll":true},
      {"type":"edit","name":"Text","value":"","focusable":true},
      {"type":"edit","name":"Locked","value":{"text":"x","read_only":true}},
      {"type":"edit","name":"Pass","password":true,"value":"","focusable":true},
      {"type":"slider","name":"Level","range":{"value":9.5,"min":0,"max":10,"small":1,"large":5}},
      {"type":"slider","name":"Big","range":{"value":3,"min":0,"max":10,"small":0,"large":5}},
      {"type":"slider","name":"Unit","range":{"value":0,"min":0,"max":10,"small":0,"large":0}}]})");
    m.add_window(m.add_process("C:\\Apps\\panel.exe"), root);
    m.start_apps.push_back({"Panel", "panel", "C:\\Apps\\panel.exe", nullptr});
  });
  ASSERT_TRUE(backend->open_target({AppKind::App, "Panel"}));
  // No window has been read yet, so the element map has no such id, and the answer is a stale
  // reference.
  EXPECT_EQ(backend->act_on_element("42.1.1", Action::Invoke, std::nullopt).error().code, code::stale_ref);
  auto w = backend->read_window(AppKind::App);
  ASSERT_TRUE(w);
  // Takes the id from the one tree read above, so all the cases run on ids from a single read. The
  // name must be in that tree, as the result of find is used without a check.
  auto id = [&](std::string_view name) { return find(*w, name)->id; };
  // Looks at the simulated control itself, not at the tree, which still shows the state before the
  // actions. It returns a copy, so the checks run after the model has been let go, and it searches
  // only the direct children of each window.
  auto live = [&](std::string_view name) {
    return sim->read<plat::sim::Node>([&](const Model& m) {
      for (const auto& win : m.windows) {
        for (const auto& n : win.root->children) {
          if (n->name == name) return *n;
        }
      }
      return plat::sim::Node{};
    });
  };
  struct Case {
    std::string_view name;
    Action action;
    std::optional<std::string_view> value;
    std::string_view error;  // empty: success
  };
  // The cases run in this order on the same controls, so later ones start from what earlier ones
  // left. "Level" is stepped from 9.5 to 10 first, and the refused values after it must leave it
  // at 10.
  const Case cases[] = {
      {"Go", Action::Invoke, {}, ""},
      {"Check", Action::Toggle, {}, ""},
      {"Radio", Action::Select, {}, ""},
      {"Tree", Action::Expand, {}, ""},
      {"Tree", Action::Scroll, {}, ""},
      {"Text", Action::SetValue, " 7 ", ""},
      {"Text", Action::Focus, {}, ""},
      {"Text", Action::SetValue, {}, "set_value needs a value."},
      {"Locked", Action::SetValue, "y", "That element is read-only."},
      {"Pass", Action::Focus, {}, "That is a password field: Tinkerly never types or reads passwords. The user does it."},
      {"Pass", Action::SetValue, "x", "That is a password field: Tinkerly never types or reads passwords. The user does it."},
      {"Go", Action::Toggle, {}, "That element can't do that."},
      {"Level", Action::Increment, {}, ""},
      {"Level", Action::SetValue, "42", "set_value needs a number from 0 to 10 for this slider."},
      {"Level", Action::SetValue, "nan", "set_value needs a finite number for a slider."},
      {"Level", Action::SetValue, "-inf", "set_value needs a finite number for a slider."},
      {"Level", Action::SetValue, "abc", "That element can't do that."},
      {"Big", Action::Increment, {}, ""},
      {"Unit", Action::Decrement, {}, ""},
      {"Unit", Action::SetValue, " +7 ", ""},
  };
  for (const auto& c : cases) {
    auto r = backend->act_on_element(id(c.name), c.action, c.value);
    // An empty error stands for success. In the other branch an action that wrongly succeeds
    // yields "", which can't equal the expected message, so the check fails as it should.
    if (c.error.empty()) EXPECT_TRUE(r) << c.name << ": " << r.error().message;
    else EXPECT_EQ(r ? "" : r.error().message, c.error) << c.name;
  }
  // One invoke only: the refused Toggle on the same button changed nothing.
  EXPECT_EQ(live("Go").invoke_count, 1);
  EXPECT_EQ(live("Check").toggle_state, 1);
  EXPECT_EQ(live("Radio").selected, true);
  EXPECT_EQ(live("Tree").expand_state, plat::expand_expanded);
  EXPECT_EQ(live("Tree").scroll_count, 1);
  // The blanks are still there. The text looks like the number 7, but an edit box without a range
  // gets the string as it was given.
  EXPECT_EQ(live("Text").value->text, " 7 ");
  EXPECT_EQ(live("Text").focus_count, 1);
  EXPECT_EQ(live("Level").range->value, 10);  // 9.5 + 1, held at the maximum
  EXPECT_EQ(live("Big").range->value, 8);     // large change when the small one is 0
  EXPECT_EQ(live("Unit").range->value, 7);    // decrement at the minimum stayed 0, then set to 7
}

TEST_F(BackendTest, StaleElementAndClosedWindow) {
  ASSERT_TRUE(backend->open_target({AppKind::Settings, "network-wifi"}));
  auto w = backend->read_window(AppKind::Settings);
  ASSERT_TRUE(w);
  std::string wifi = find(*w, "Wi-Fi")->id;
  // The element's id is still in the worker's map, so the lookup succeeds and the error comes from
  // the live call on an element that is gone.
  sim->edit([](Model& m) { m.close_window(m.windows.front().hwnd); });
  auto r = backend->act_on_element(wifi, Action::Toggle, std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), (A11yError{code::stale_ref, "That element is gone: read again."}));
  // The window was only opened and read, never focused by id, so its absence reads as "not open
  // yet". After focus_window the message is a different one.
  EXPECT_EQ(backend->read_window(AppKind::Settings).error().message, "Settings has no window open yet.");
}

TEST_F(BackendTest, FocusWindowById) {
  ASSERT_TRUE(backend->open_target({AppKind::Settings, "network-wifi"}));
  ASSERT_TRUE(backend->open_target({AppKind::ControlPanel, "Microsoft.Sound"}));
  // Settings was opened first and is found at the back, so the model puts newer windows in front.
  plat::Hwnd settings = sim->read<plat::Hwnd>([](const Model& m) { return m.windows.back().hwnd; });
  sim->edit([&](Model& m) { m.window(settings)->iconic = true; });
  // An empty text, a sign alone, trailing letters, a number of 20 digits that is too large for 64
  // bits, and a leading blank: none of them is a whole, fitting number, so they fail before
  // windows are looked up.
  for (std::string_view bad : {"", "+", "12a", "99999999999999999999", " 1"}) {
    EXPECT_EQ(backend->focus_window(bad).error().message, "Not a window id.") << bad;
  }
  // A well-formed number passes the parsing and fails only because no listed window has that
  // handle.
  EXPECT_EQ(backend->focus_window("-42").error().message, "That window is closed.");
  ASSERT_TRUE(backend->focus_window(std::to_string(settings)));
  // Focusing must also undo the minimised state set above. The cast only gives access to
  // Model::window, and nothing is changed through it.
  EXPECT_FALSE(sim->read<bool>([&](const Model& m) { return const_cast<Model&>(m).window(settings)->iconic; }));
  EXPECT_EQ(sim->read<plat::Hwnd>([](const Model& m) { return m.foreground; }), settings);
  // Reads now follow the focused window, whatever kind is asked for.
  auto w = backend->read_window(AppKind::ControlPanel);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->name, "Settings");
  sim->edit([&](Model& m) { m.close_window(settings); });
  // The focused window stays the target after it closes, so the read reports it as closed instead
  // of turning to another window.
  EXPECT_EQ(backend->read_window(AppKind::Settings).error().message, "The Settings window is closed.");
}

TEST_F(BackendTest, CallerThreadOperations) {
  sim->edit([](Model& m) {
    m.cursor = std::pair{3, 4};
    m.escape = true;
    // A blank display name isn't passed on as a user name; only the account name is left, which
    // the check below expects as "alex".
    m.display_name = " ";
  });
  EXPECT_EQ(backend->cursor_position(), (std::pair<double, double>{3, 4}));
  EXPECT_TRUE(backend->escape_pressed());
  // A tap between two reads counts once; a key held down counts at every read.
  sim->edit([](Model& m) {
    m.escape = false;
    // A tap that began and ended between two calls: the key is up again, and only the counter
    // tells of it.
    ++m.escape_taps;
  });
  EXPECT_TRUE(backend->escape_pressed());
  // The call before used up the tap, and the key isn't held down.
  EXPECT_FALSE(backend->escape_pressed());
  EXPECT_TRUE(backend->is_trusted());
  EXPECT_EQ(backend->user_names(), std::vector<std::string>{"alex"});
  sim->edit([](Model& m) {
    m.display_name = "Alex Example";
    // Now only the display name is left, so the list again has one entry, this time from the other
    // source.
    m.env.erase("USERNAME");
    m.cursor.reset();
  });
  EXPECT_EQ(backend->user_names(), std::vector<std::string>{"Alex Example"});
  // An unreadable position is no value, not the point 0, 0.
  EXPECT_EQ(backend->cursor_position(), std::nullopt);
}

TEST_F(BackendTest, StartUpFailureMakesTheBackendUnavailable) {
  // The automation object is created while the worker starts, so the fixture's running backend has
  // to go and the fault has to be set before a new one is started.
  stop();
  sim->edit([](Model& m) { m.create_automation_fault = plat::ComError{static_cast<std::int32_t>(0x80040154u), {}}; });
  start();
  EXPECT_EQ(backend->read_window(AppKind::Settings).error().message,
            "Windows UI Automation is not available: Class not registered");
  EXPECT_EQ(backend->open_target({AppKind::Settings, ""}).error().code, code::failed);
  EXPECT_EQ(backend->current_window_id(), std::nullopt);
  // The cursor is read without the worker, so it still works when the worker has failed.
  EXPECT_TRUE(backend->cursor_position());
  // A failed start must undo its own COM set-up, or the balance would stay above 0.
  EXPECT_EQ(sim->com_balance(), 0);
}

TEST(WorkerLifetime, EndsBeforeTheBackendIsGone) {
  // The platform's last reference is the worker's: it must be gone once the backend's destructor returns, for a
  // worker that served a job and for one whose start-up failed.
  for (bool starts : {true, false}) {
    auto sim = SimDesktop::create();
    if (!starts) {
      sim->edit([](Model& m) { m.create_automation_fault = plat::ComError{static_cast<std::int32_t>(0x80040154u), {}}; });
    }
    std::weak_ptr<SimDesktop> alive = sim;
    auto backend = win_backend_new(sim);
    (void)backend->read_window(AppKind::Settings);
    // One set-up is open while a started worker lives, and none after a failed start. The read
    // before it makes the started worker serve a job first.
    EXPECT_EQ(sim->com_balance(), starts ? 1 : 0) << starts;
    // The test gives up its own reference before the backend goes, so whatever keeps the desktop
    // alive after this belongs to the backend or its worker. A worker that outlived the destructor
    // would leave the weak pointer unexpired.
    sim.reset();
    backend.reset();
    EXPECT_TRUE(alive.expired()) << starts;
  }
}

// Needs TINKERLY_SOURCE_DIR to name the source folder, and stops with a failed check if it isn't
// set.
TEST(DemoWorld, LoadsAndServesItsPlaces) {
  const char* root = std::getenv("TINKERLY_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  std::ifstream in(std::string(root) + "/platform/automation/demo-world.json");
  auto world = SimDesktop::from_world(Json::parse(in));
  ASSERT_TRUE(world) << world.error();
  auto backend = win_backend_new(*world);
  const std::pair<Target, std::string_view> places[] = {
      {{AppKind::Settings, "network-wifi"}, "Settings"},   {{AppKind::Settings, "bluetooth"}, "Settings"},
      {{AppKind::Settings, "sound"}, "Settings"},          {{AppKind::Settings, "display"}, "Settings"},
      {{AppKind::ControlPanel, ""}, "Control Panel"},      {{AppKind::DeviceManager, ""}, "Device Manager"},
      {{AppKind::Chrome, "site:example.com"}, "Example Domain"}, {{AppKind::Chrome, "router:192.168.1.1"}, "Router Admin"},
      {{AppKind::App, "Notepad"}, "Untitled - Notepad"},
  };
  // One backend visits all the places in turn, so each read has to follow the target opened just
  // before it and not a window left over from an earlier one.
  for (const auto& [target, title] : places) {
    ASSERT_TRUE(backend->open_target(target)) << target.text;
    auto w = backend->read_window(target.kind);
    ASSERT_TRUE(w) << target.text << ": " << w.error().message;
    EXPECT_EQ(w->name, title);
  }
  // Refused by policy and not for lack of the app, as the code shows.
  EXPECT_EQ(backend->open_target({AppKind::App, "Windows Terminal"}).error().code, code::not_allowed);
  backend.reset();
}

TEST(ComErrorMapping, Table) {
  auto sim = SimDesktop::create();
  struct Case {
    std::uint32_t hr;
    std::optional<std::string> description;
    std::string_view code, message;
  };
  // The codes are written unsigned, as they are usually shown, and cast to the signed type that
  // ComError has. The last two rows share one code: without a description the system's text is
  // used, and with one the description wins, its trailing line break removed.
  const Case cases[] = {
      {0x80040201u, {}, code::stale_ref, "That element is gone: read again."},
      {0x80070005u, {}, code::elevated,
       "This window runs as administrator, and Windows doesn't let apps operate a window that runs as administrator. "
       "Give the user steps instead."},
      {0x80040204u, {}, code::unsupported_action, "That element can't do that."},
      {0, {}, code::unsupported_action, "That element can't do that."},
      {0x80004005u, {}, code::failed, "Windows UI Automation failed: Unspecified error"},
      {0x80004005u, "Provider went away.\r\n", code::failed, "Windows UI Automation failed: Provider went away."},
  };
  for (const auto& c : cases) {
    auto e = com_error_to_a11y_error(*sim, plat::ComError{static_cast<std::int32_t>(c.hr), c.description});
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.message, c.message);
  }
}

TEST(ValidAppName, Table) {
  struct Case {
    std::string name;
    bool ok;
  };
  // The limit of 60 counts after trimming: 60 letters and two blanks pass, 61 letters don't. The
  // bytes c2 85 are a control character in UTF-8, refused like \x01, while Cyrillic letters are
  // accepted. The literal is split before "b" because b is a hex digit and would otherwise become
  // part of the escape.
  const Case cases[] = {
      {"Calculator", true}, {"  Visual Studio Code  ", true}, {"", false},        {"   ", false},
      {std::string(60, 'a'), true}, {std::string(61, 'a'), false}, {std::string(60, 'a') + "  ", true},
      {"-x", false},        {".hidden", false},              {"a*", false},      {"a?", false},
      {"a[b]", false},      {"a`b", false},                  {"a\x01", false},   {"a\xc2\x85" "b", false},
      {"a/b", false},       {"C:", false},                   {"a~b", false},     {"Калькулятор", true},
      {std::string(30, 'x') + "\xd0\xb6\xd0\xb6", true},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_app_name(c.name), c.ok) << c.name;
}

TEST(ExeMatchesApp, Table) {
  struct Case {
    std::string_view app, image, title;
    bool match;
  };
  // A program's file name matches when its stem is one of the words of the app's name, as "code"
  // is in "Visual Studio Code". A longer stem such as "calculatorapp" doesn't match "Calculator",
  // and a title doesn't help when the image is unknown, as the last row shows.
  const Case cases[] = {
      {"Visual Studio Code", "code.exe", "", true},
      {"Calculator", "calculatorapp.exe", "", false},
      {"Calculator", "applicationframehost.exe", "Calculator", true},
      {"Calculator", "applicationframehost.exe", "", false},  // the frame host never matches by its stem
      {"Spotify", "spotify.exe", "Spotify Premium", true},
      {"Notes", "notepad.exe", "Notes – KeePass", false},        // blocked title, no stem match
      {"KeePass", "keepass.exe", "KeePass", false},              // blocked image
      {"Google Chrome", "chrome.exe", "Google Chrome", false},  // refused image
      {"The App for Mac", "app.exe", "The App for Mac", true},  // only the full folded name can match
      {"The App for Mac", "app.exe", "App", false},
      {"Teams", "ms-teams.exe", "", true},
      {"Teams", "", "Teams", false},
  };
  for (const auto& c : cases) EXPECT_EQ(exe_matches_app(c.app, c.image, c.title), c.match) << c.app << "/" << c.image;
}

TEST(LaunchFor, Table) {
  struct Case {
    Target target;
    std::string uri_or_program_or_address;
  };
  // Turns any kind of launch into one line of text so that a single table can cover them all. A
  // browser launch without an address becomes an empty text.
  auto describe = [](const Launch& l) {
    return std::visit(
        [](const auto& v) -> std::string {
          using L = std::decay_t<decltype(v)>;
          // Chosen by type at compile time. The last branch takes whatever kind remains and reads
          // its name, so a new kind without a name wouldn't compile here.
          if constexpr (std::is_same_v<L, LaunchUri>) return v.uri;
          else if constexpr (std::is_same_v<L, LaunchProgram>) {
            std::string s = v.program;
            for (const auto& a : v.args) s += " " + a;
            return s;
          } else if constexpr (std::is_same_v<L, LaunchBrowser>) return v.address.value_or("");
          else return "app " + v.name;
        },
        l);
  };
  // Programs appear without a folder, as the full path is added only when they are started.
  // "site:" leads to https and "router:" to http, and an empty browser target opens the general
  // content settings.
  const Case cases[] = {
      {{AppKind::Settings, ""}, "ms-settings:"},
      {{AppKind::ControlPanel, ""}, "control.exe"},
      {{AppKind::ControlPanel, "Microsoft.Sound"}, "control.exe /name Microsoft.Sound"},
      {{AppKind::DeviceManager, ""}, "mmc.exe devmgmt.msc"},
      {{AppKind::Chrome, "camera"}, "chrome://settings/content/camera"},
      {{AppKind::Chrome, ""}, "chrome://settings/content"},
      {{AppKind::Firefox, "camera"}, "about:preferences#privacy"},
      {{AppKind::Edge, "site:ex.com/p"}, "https://ex.com/p"},
      {{AppKind::Firefox, "router:192.168.1.1"}, "http://192.168.1.1"},
      {{AppKind::App, "Calculator"}, "app Calculator"},
  };
  // Only the plan is compared; nothing is started, so no simulated desktop is needed.
  for (const auto& c : cases) EXPECT_EQ(describe(launch_for(c.target)), c.uri_or_program_or_address);
}

}  // namespace
}  // namespace tinkerly::a11y
