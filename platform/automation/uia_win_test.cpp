// The UI Automation layer under Wine, against the scripted UI Automation registered as CUIAutomation: the
// backend's worker creates it with its own CoCreateInstance, builds its cache requests and reads and operates
// windows through the layer, so every call, conversion, error mapping and release of the layer runs.
#include <gtest/gtest.h>

#include <objbase.h>

#include <chrono>
#include <cstdio>

#include "a11y/backend/backend.hpp"
#include "platform/automation/testing/scripted_uia.hpp"
#include "platform/automation/uia_win.hpp"

namespace tinkerly::plat {
namespace {

using a11y::AppKind;
using a11y::ElementKind;
using scripted::make_node;
using scripted::Node;
using scripted::NodeRef;
using scripted::State;

// No process has to run under these ids: the window nodes carry them, and ScriptedProcessOs
// answers questions about them from constants.
constexpr Pid settings_pid = 4242, chrome_pid = 4343;

// The real Windows platform, except that the scripted windows' processes are known by image and elevation.
class ScriptedProcessOs final : public Os {
 public:
  // Keeps a reference, so the real Os must outlive this object; LayerPlatform sees to that by the
  // order of its members.
  explicit ScriptedProcessOs(Os& real) : real_(real) {}
  std::optional<std::string> process_image_path(Pid pid) override {
    if (pid == settings_pid) return "C:\\Windows\\ImmersiveControlPanel\\SystemSettings.exe";
    if (pid == chrome_pid) return "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
    return real_.process_image_path(pid);
  }
  Elevation process_elevation(Pid pid) override {
    if (pid == settings_pid || pid == chrome_pid) return Elevation::NotElevated;
    return real_.process_elevation(pid);
  }
  Hwnd foreground_window() override { return real_.foreground_window(); }
  std::optional<std::string> input_desktop_name() override { return real_.input_desktop_name(); }
  std::optional<Hwnd> find_child_window(Hwnd parent, std::string_view cls) override {
    return real_.find_child_window(parent, cls);
  }
  std::optional<Pid> window_process(Hwnd window) override { return real_.window_process(window); }
  bool is_iconic(Hwnd window) override { return real_.is_iconic(window); }
  void restore_window(Hwnd window) override { real_.restore_window(window); }
  bool set_foreground_window(Hwnd window) override { return real_.set_foreground_window(window); }
  std::optional<std::pair<std::int32_t, std::int32_t>> cursor_pos() override { return real_.cursor_pos(); }
  std::unique_ptr<EscapeReader> escape_reader() override { return real_.escape_reader(); }
  std::optional<std::string> user_display_name() override { return real_.user_display_name(); }
  std::optional<std::string> env(std::string_view name) override { return real_.env(name); }
  bool com_initialize_sta() override { return real_.com_initialize_sta(); }
  void com_uninitialize() override { real_.com_uninitialize(); }
  bool shell_execute(std::string_view file, std::optional<std::string_view> params) override {
    return real_.shell_execute(file, params);
  }
  SpawnResult spawn(const SpawnSpec& spec) override { return real_.spawn(spec); }
  CaptureResult run_capture(const SpawnSpec& spec) override { return real_.run_capture(spec); }
  bool is_file(std::string_view path) override { return real_.is_file(path); }
  std::optional<std::vector<std::string>> list_dir(std::string_view path) override { return real_.list_dir(path); }
  std::string system_error_text(std::uint32_t error) override { return real_.system_error_text(error); }
  std::string hresult_text(std::int32_t hr) override { return real_.hresult_text(hr); }

 private:
  Os& real_;
};

// The COM half goes to the platform under test and the Os half through ScriptedProcessOs, so the
// backend runs the layer's own code for its UI Automation calls.
class LayerPlatform final : public Platform {
 public:
  Os& os() override { return os_; }
  bool com_initialize_mta() override { return real_->com_initialize_mta(); }
  void com_uninitialize() override { real_->com_uninitialize(); }
  Com<AutomationRef> create_automation() override { return real_->create_automation(); }

 private:
  // Members are initialised in the order declared, and os_ is built from real_->os(), so real_ has
  // to come first. It is also destroyed last, which keeps the Os that os_ refers to alive.
  std::shared_ptr<Platform> real_ = windows_automation_platform();
  ScriptedProcessOs os_{real_->os()};
};

// Gives every node of the tree a runtime id of its own.
void number(Node& n, std::int32_t& next) {
  // Numbers parents before children and passes next by reference through the recursion, so no two
  // nodes of one pass share an id. In SetUp the root gets 42.1, the Settings window 42.2 and its
  // first child 42.3.
  n.runtime_id = {42, next++};
  for (auto& c : n.children) number(*c, next);
}

// Each test starts with a scripted Settings window and a backend that reads it through the real
// layer. settings and label point at nodes of the scripted tree, so a test can change a node
// without the backend's knowledge and look at what an action did to it.
class UiaLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Puts the test thread into the multi-threaded apartment, so that a test can also create
    // automation objects on it directly. CoUninitialize at the end of TearDown balances it.
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    uia = std::make_unique<scripted::ScriptedUia>();
    // The backend's CoCreateInstance reaches the scripted objects through this registration, so
    // without it the tests would prove nothing about the layer.
    ASSERT_TRUE(uia->registered());
    uia->edit([&](State& s) {
      // Made before the tree because two places use it: the same node is the last child of the
      // window and the label of the unnamed node.
      label = make_node(50020, "Label text");
      settings = make_node(50032, "Settings", [](Node& n) {
        n.hwnd = 0x1234;
        n.pid = settings_pid;
        n.class_name = "ApplicationFrameWindow";
      });
      // The order matters: tests reach the toggle as children[1] and the link as children[2]. Two
      // nodes are named Wi-Fi, so a lookup needs the kind as well as the name.
      settings->children = {
          make_node(50020, "Wi-Fi"),
          make_node(50000, "Wi-Fi", [](Node& n) {
            n.toggle = 1;
            n.focusable = true;
          }),
          make_node(50005, "Show available networks", [](Node& n) { n.invoke = true; }),
          make_node(50004, "Network name", [](Node& n) { n.value = "home"; }),
          make_node(50015, "Volume", [](Node& n) { n.range = 30; }),
          make_node(50003, "Band", [](Node& n) {
            // 0 is collapsed and is read back as state_off. The node has no value of its own; the
            // "2.4 GHz" the first test expects comes from the selected child.
            n.expand = 0;
            n.selection = true;
            n.children = {make_node(50007, "2.4 GHz", [](Node& i) { i.selected = true; }),
                          make_node(50007, "5 GHz", [](Node& i) { i.selected = false; })};
          }),
          // Outside the control view: its button takes its place.
          make_node(50033, "raw pane", [](Node& n) {
            n.control_view = false;
            n.children = {make_node(50000, "Lifted", [](Node& b) { b.invoke = true; })};
          }),
          make_node(50024, "Advanced", [](Node& n) {
            n.expand = 0;
            n.scroll_item = true;
          }),
          make_node(50033, "", [&](Node& n) { n.labeled_by = label; }),
          label,
      };
      s.root->children = {settings};
      std::int32_t next = 1;
      number(*s.root, next);
    });
    // Created last, because the backend's start-up creates the automation object and needs the
    // registration above.
    backend = a11y::win_backend_new(std::make_shared<LayerPlatform>());
  }
  void TearDown() override {
    // The backend holds references of its own, so it has to go before the objects are counted.
    backend.reset();
    // Every object the layer was handed has been released, and each was used only on the thread that made the
    // automation it came from.
    EXPECT_EQ(uia->live_objects(), 0);
    EXPECT_EQ(uia->read<std::vector<std::string>>([](const State& s) { return s.wrong_thread; }),
              std::vector<std::string>{});
    uia.reset();
    ::CoUninitialize();
  }

  // Searches depth-first, parent before children, and the first match wins. The result points into
  // e, so the window must stay alive while it is used.
  static const a11y::Element* find(const a11y::Element& e, std::string_view name, ElementKind kind) {
    if (e.name == name && e.kind == kind) return &e;
    for (const auto& c : e.children) {
      if (auto* f = find(c, name, kind)) return f;
    }
    return nullptr;
  }
  // Uses EXPECT because a fatal ASSERT returns without a value and does not compile in a function
  // that returns one. After a failed read, the empty Element makes the lookups that follow fail in
  // their turn.
  a11y::Element read() {
    auto window = backend->read_window(AppKind::Settings);
    EXPECT_TRUE(window) << (window ? "" : window.error().message);
    return window ? *window : a11y::Element{};
  }
  std::string id_of(const a11y::Element& window, std::string_view name, ElementKind kind) {
    auto* e = find(window, name, kind);
    EXPECT_NE(e, nullptr) << name;
    return e ? e->id : "";
  }
  long calls(const std::string& method) {
    return uia->read<long>([&](const State& s) {
      auto it = s.calls.find(method);
      return it == s.calls.end() ? 0L : it->second;
    });
  }

  std::unique_ptr<scripted::ScriptedUia> uia;
  std::unique_ptr<a11y::Backend> backend;
  NodeRef settings, label;
};

// Checks the ids, kinds, values and states that come back through the layer, then counts the calls
// to show that the window was fetched in bulk.
TEST_F(UiaLayerTest, ReadsAWindowThroughItsCacheRequests) {
  const a11y::Element window = read();
  EXPECT_EQ(window.kind, ElementKind::Window);
  EXPECT_EQ(window.name, "Settings");
  // This is the runtime id {42, 2} that number gave the window, joined with a dot.
  EXPECT_EQ(window.id, "42.2");

  auto* toggle = find(window, "Wi-Fi", ElementKind::Toggle);
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->toggle, a11y::state_on);
  EXPECT_EQ(toggle->actions, (std::vector{a11y::Action::Toggle, a11y::Action::Focus}));
  auto* field = find(window, "Network name", ElementKind::TextField);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->value, "home");
  EXPECT_EQ(field->actions, std::vector{a11y::Action::SetValue});
  auto* slider = find(window, "Volume", ElementKind::Slider);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value, "30");
  // The combo box's value comes from its live selection pattern.
  auto* band = find(window, "Band", ElementKind::ListBox);
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->value, "2.4 GHz");
  EXPECT_EQ(band->expand, a11y::state_off);
  ASSERT_EQ(band->children.size(), 2u);
  EXPECT_EQ(band->children[0].selected, a11y::state_on);
  EXPECT_EQ(band->children[1].selected, a11y::state_off);
  // The control-view filter of the tree cache: the raw pane is skipped, its button kept.
  EXPECT_EQ(find(window, "raw pane", ElementKind::Group), nullptr);
  EXPECT_NE(find(window, "Lifted", ElementKind::Button), nullptr);
  // A blank name is the live name of the element's label.
  EXPECT_NE(find(window, "Label text", ElementKind::Group), nullptr);

  // Made by the backend's worker, in the multi-threaded apartment.
  auto made = uia->read<std::vector<State::Creation>>([](const State& s) { return s.creations; });
  ASSERT_EQ(made.size(), 1u);
  EXPECT_NE(made[0].thread, ::GetCurrentThreadId());
  EXPECT_TRUE(made[0].multithreaded_apartment);

  // The two cache requests, built once at start-up.
  EXPECT_EQ(calls("CreateCacheRequest"), 2);
  EXPECT_EQ(calls("AddProperty"), 4 + 15);
  EXPECT_EQ(calls("AddPattern"), 7);
  EXPECT_EQ(calls("put_TreeFilter"), 1);
  EXPECT_EQ(calls("FindAllBuildCache"), 1);
  // One listing and one tree fetch serve the whole window. A walk that fetched element by element
  // would raise these counts.
  EXPECT_EQ(calls("BuildUpdatedCache"), 1);
}

TEST_F(UiaLayerTest, EachPatternActionReachesTheElement) {
  const a11y::Element window = read();
  // Looks two levels deep by name alone and returns the first match, or null.
  auto node = [&](std::string_view name) {
    for (auto& c : settings->children) {
      if (c->name == name) return c;
      for (auto& g : c->children) {
        if (g->name == name) return g;
      }
    }
    return NodeRef();
  };
  // done looks at the scripted node afterwards, so a case proves that the action arrived and not
  // just that the backend reported success. value is set for the SetValue cases and empty for the
  // rest.
  struct Case {
    std::string_view name;
    ElementKind kind;
    a11y::Action action;
    std::optional<std::string> value;
    std::function<bool(const Node&)> done;
  };
  // The cases share one tree and build on each other, so their order counts: Volume goes to 55, up
  // to 56 and back to 55, and Advanced is expanded before it is collapsed. Wi-Fi starts at 1, so
  // one toggle gives 0.
  const Case cases[] = {
      {"Show available networks", ElementKind::Link, a11y::Action::Invoke, {}, [](auto& n) { return n.invoked == 1; }},
      {"Wi-Fi", ElementKind::Toggle, a11y::Action::Toggle, {}, [](auto& n) { return n.toggle == 0; }},
      {"5 GHz", ElementKind::Item, a11y::Action::Select, {}, [](auto& n) { return n.selected == true; }},
      // Through a BSTR and back: text beyond Latin-1 and beyond the BMP.
      {"Network name", ElementKind::TextField, a11y::Action::SetValue, "B\xc3\xbcro \xe2\x98\x95 \xf0\x9f\x98\x80",
       [](auto& n) { return n.value == "B\xc3\xbcro \xe2\x98\x95 \xf0\x9f\x98\x80"; }},
      {"Volume", ElementKind::Slider, a11y::Action::SetValue, "55", [](auto& n) { return n.range == 55; }},
      {"Volume", ElementKind::Slider, a11y::Action::Increment, {}, [](auto& n) { return n.range == 56; }},
      {"Volume", ElementKind::Slider, a11y::Action::Decrement, {}, [](auto& n) { return n.range == 55; }},
      {"Advanced", ElementKind::TreeItem, a11y::Action::Expand, {}, [](auto& n) { return n.expand == 1; }},
      {"Advanced", ElementKind::TreeItem, a11y::Action::Collapse, {}, [](auto& n) { return n.expand == 0; }},
      {"Advanced", ElementKind::TreeItem, a11y::Action::Scroll, {}, [](auto& n) { return n.scrolled == 1; }},
      {"Wi-Fi", ElementKind::Toggle, a11y::Action::Focus, {}, [](auto& n) { return n.focused == 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::string(a11y::action_word(c.action)));
    // The ids come from the single read before the loop and have to stay usable through the whole
    // run of actions.
    auto acted = backend->act_on_element(id_of(window, c.name, c.kind), c.action,
                                         c.value ? std::optional<std::string_view>(*c.value) : std::nullopt);
    EXPECT_TRUE(acted) << (acted ? "" : acted.error().message);
    // node("Wi-Fi") would return the text node, which comes first, so the toggle is taken by its
    // index.
    NodeRef n = c.kind == ElementKind::Toggle ? settings->children[1] : node(c.name);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(uia->read<bool>([&](const State&) { return c.done(*n); }));
  }
}

// Makes the same Invoke call fail in different ways and checks the code and message the backend
// makes of each. The two E_FAIL cases show that the description collected by com_error is used
// when there is one, and the system's text for the HRESULT otherwise.
TEST_F(UiaLayerTest, FailuresMapToTheirErrors) {
  const a11y::Element window = read();
  const std::string link = id_of(window, "Show available networks", ElementKind::Link);
  NodeRef node = settings->children[2];
  struct Case {
    HRESULT hr;
    std::string description;
    std::string_view code;
    std::string message;  // empty: not pinned (the system's text)
  };
  const Case cases[] = {
      {static_cast<HRESULT>(0x80040201u), "", a11y::code::stale_ref, "That element is gone: read again."},
      {E_ACCESSDENIED, "", a11y::code::elevated, ""},
      {static_cast<HRESULT>(0x80040204u), "", a11y::code::unsupported_action, "That element can't do that."},
      {E_FAIL, "the button broke", a11y::code::failed, "Windows UI Automation failed: the button broke"},
      {E_FAIL, "", a11y::code::failed, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hr);
    uia->edit([&](State&) { node->faults["Invoke"] = {c.hr, c.description}; });
    auto acted = backend->act_on_element(link, a11y::Action::Invoke, std::nullopt);
    ASSERT_FALSE(acted);
    EXPECT_EQ(acted.error().code, c.code);
    if (!c.message.empty()) {
      EXPECT_EQ(acted.error().message, c.message);
    }
    if (c.code == a11y::code::failed && c.description.empty()) {
      // The system's own text for the HRESULT, trimmed.
      EXPECT_TRUE(acted.error().message.starts_with("Windows UI Automation failed: ")) << acted.error().message;
      EXPECT_GT(acted.error().message.size(), std::string_view("Windows UI Automation failed: ").size());
      EXPECT_NE(acted.error().message.back(), '\n');
    }
  }
  // The same id works again once the fault is gone: a failed action, even one reported as a stale
  // reference, does not make the backend forget the element.
  uia->edit([&](State&) { node->faults.clear(); });
  EXPECT_TRUE(backend->act_on_element(link, a11y::Action::Invoke, std::nullopt));
}

TEST_F(UiaLayerTest, AStaleElementIsRefused) {
  const a11y::Element window = read();
  const std::string link = id_of(window, "Show available networks", ElementKind::Link);
  // The node is marked dead but stays in the child list, so the test can still check below that it
  // was not invoked.
  uia->edit([&](State&) { settings->children[2]->alive = false; });
  auto acted = backend->act_on_element(link, a11y::Action::Invoke, std::nullopt);
  ASSERT_FALSE(acted);
  EXPECT_EQ(acted.error().code, a11y::code::stale_ref);
  EXPECT_EQ(settings->children[2]->invoked, 0);
}

// Closes the window at two different points of a read. The function stored in before under a
// method's name closes it around that call, so the test needs no timing or second thread to hit
// the gap.
TEST_F(UiaLayerTest, AWindowThatClosesDuringARead) {
  // Between the listing and the tree's cache: the read says the window closed.
  uia->edit(
      [&](State& s) { s.before["BuildUpdatedCache"] = [&](State& st) { scripted::close_window(st, settings); }; });
  auto window = backend->read_window(AppKind::Settings);
  ASSERT_FALSE(window);
  EXPECT_EQ(window.error().code, a11y::code::no_window);
  EXPECT_EQ(window.error().message, "The Settings window closed.");

  // After the cache was built: what was cached is read; the live label lookup fails and is left out.
  uia->edit([&](State& s) {
    // Puts back what closing the window undid: the window returns to the root, and back marks it
    // and its descendants alive. back is a std::function because it calls itself, which a lambda
    // held in auto could not do by name.
    s.root->children = {settings};
    std::function<void(Node&)> back = [&](Node& n) {
      n.alive = true;
      for (auto& c : n.children) back(*c);
    };
    back(*settings);
    s.before["get_CurrentLabeledBy"] = [&](State& st) { scripted::close_window(st, settings); };
  });
  auto cached = backend->read_window(AppKind::Settings);
  ASSERT_TRUE(cached) << cached.error().message;
  EXPECT_NE(find(*cached, "Network name", ElementKind::TextField), nullptr);
  // The unnamed group has lost its label and so has no name to be found by. The label node itself
  // is of another kind and does not match.
  EXPECT_EQ(find(*cached, "Label text", ElementKind::Group), nullptr);
}

// The page is read from its document node and not from the browser window: the name and link
// expected below are the document's, without the suffix in the window's title.
TEST_F(UiaLayerTest, ABrowserPageIsFoundByItsDocument) {
  uia->edit([&](State& s) {
    auto chrome = make_node(50032, "Example help - Google Chrome", [](Node& n) {
      n.hwnd = 0x5678;
      n.pid = chrome_pid;
      n.class_name = "Chrome_WidgetWin_1";
      n.children = {make_node(50033, "toolbar"),
                    make_node(50030, "Example help", [](Node& d) {
                      d.value = "https://example.com/help";
                      d.children = {make_node(50005, "Contact", [](Node& a) {
                        a.invoke = true;
                        a.value = "https://example.com/contact";
                      })};
                    })};
    });
    s.root->children.push_back(chrome);
    // Starts at 100 to stay clear of the ids SetUp gave out, which begin at 1 and number far fewer
    // than 100.
    std::int32_t next = 100;
    number(*chrome, next);
  });
  auto window = backend->read_window(AppKind::Chrome);
  ASSERT_TRUE(window) << window.error().message;
  EXPECT_EQ(window->name, "Example help");
  EXPECT_EQ(window->link, "https://example.com/help");
  auto* contact = find(*window, "Contact", ElementKind::Link);
  ASSERT_NE(contact, nullptr);
  EXPECT_EQ(contact->link, "https://example.com/contact");
  EXPECT_EQ(calls("CreatePropertyCondition"), 1);
  EXPECT_EQ(calls("FindFirstBuildCache"), 1);
}

TEST_F(UiaLayerTest, AFailedStartUpCarriesTheErrorDescription) {
  // SetUp's backend started without a fault and holds objects, so it goes first. The counts in the
  // loop then cover the backend under test alone.
  backend.reset();
  struct Case {
    std::function<void(State&)> fault;
    std::string text;  // empty: the system's text, not pinned
  };
  const Case cases[] = {
      {[](State& s) { s.create_fault = scripted::Fault{E_FAIL, "no automation here"}; }, "no automation here"},
      {[](State& s) { s.faults["AddPattern"] = {E_INVALIDARG, ""}; }, ""},
      {[](State& s) { s.faults["get_ControlViewCondition"] = {E_OUTOFMEMORY, "out of conditions"}; },
       "out of conditions"},
  };
  for (const auto& c : cases) {
    // Clears both kinds of fault before setting the next one, as they would otherwise pile up
    // across the cases.
    uia->edit([&](State& s) {
      s.create_fault.reset();
      s.faults.clear();
      c.fault(s);
    });
    // A backend whose start-up fails is still returned, and the error comes out with the read. b
    // is still in scope when the live objects are counted below, so a zero there means the failed
    // start-up released them, not b's destructor.
    auto b = a11y::win_backend_new(std::make_shared<LayerPlatform>());
    auto window = b->read_window(AppKind::Settings);
    ASSERT_FALSE(window);
    const std::string prefix = "Windows UI Automation is not available: ";
    ASSERT_TRUE(window.error().message.starts_with(prefix)) << window.error().message;
    const std::string text = window.error().message.substr(prefix.size());
    if (!c.text.empty()) {
      EXPECT_EQ(text, c.text);
    }
    EXPECT_FALSE(text.empty());
    // What was made before the failure is released at once.
    EXPECT_EQ(uia->live_objects(), 0);
  }
}

// The seam's own conversions, called directly on a second automation object.
TEST_F(UiaLayerTest, CachedValuesConvertFromEveryVariantKind) {
  // Sets up awkward values for the conversions: an empty array, a double, text with a broken
  // character, and an unsupported property that arrives as an object in the VARIANT.
  uia->edit([&](State&) {
    settings->runtime_id.clear();
    settings->numbers[30013] = 2.5;
    // \xd800 is half of a surrogate pair without its partner, which the conversion has to turn
    // into U+FFFD, the bytes EF BF BD. The literal is split because F is a hex digit and would be
    // read as part of the escape.
    settings->wide_texts[30005] = u"Wi\xd800" u"Fi";
    settings->not_supported.insert(30101);
  });
  // The fixture's backend holds automation objects of its own, so the final count is compared with
  // this one and not with 0.
  const long before = uia->live_objects();
  {
    auto platform = windows_automation_platform();
    auto automation = platform->create_automation();
    ASSERT_TRUE(automation && *automation);
    auto truth = (*automation)->create_true_condition();
    auto cache = (*automation)->create_cache_request();
    ASSERT_TRUE(truth && *truth && cache && *cache);
    // AutomationId is left out of the list on purpose, so that reading it later fails.
    for (Prop p : {Prop::RuntimeId, Prop::ProcessId, Prop::Name, Prop::HelpText, Prop::IsEnabled, Prop::AriaRole,
                   Prop::ClassName}) {
      ASSERT_TRUE((*cache)->add_property(p));
    }
    auto root = (*automation)->root_element();
    ASSERT_TRUE(root && *root);
    auto all = (*root)->find_all_build_cache(TreeScope::Children, **truth, **cache);
    ASSERT_TRUE(all && *all);
    EXPECT_EQ((*all)->length(), 1);
    auto window = (*all)->element(0);
    ASSERT_TRUE(window && *window);
    auto& e = **window;
    // Takes the path in from_variant where the upper bound is below the lower: the result is an
    // empty list, not OtherVariant.
    EXPECT_EQ(e.cached(Prop::RuntimeId), Variant(std::vector<std::int32_t>{}));
    EXPECT_EQ(e.cached(Prop::ProcessId), Variant(static_cast<std::int32_t>(settings_pid)));
    EXPECT_EQ(e.cached(Prop::Name), Variant(std::string("Wi\xef\xbf\xbd" "Fi")));
    EXPECT_EQ(e.cached(Prop::HelpText), Variant(2.5));
    EXPECT_EQ(e.cached(Prop::IsEnabled), Variant(true));
    EXPECT_EQ(e.cached(Prop::AriaRole), Variant(OtherVariant{}));
    EXPECT_EQ(e.cached(Prop::ClassName), Variant(std::string("ApplicationFrameWindow")));
    // Not in the cache request: the failure comes back as it is.
    auto missing = e.cached(Prop::AutomationId);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().hr, hr_invalid_arg);
    // Out of range, and no pattern: the HRESULT, and a null pattern.
    auto beyond = (*all)->element(1);
    ASSERT_FALSE(beyond);
    EXPECT_EQ(beyond.error().hr, hr_invalid_arg);
    auto live = e.current_pattern(Pat::Invoke);
    ASSERT_TRUE(live);
    // The window has no Invoke pattern. The layer reports success with null and leaves it to the
    // caller to decide whether that is an error.
    EXPECT_EQ(*live, nullptr);
  }
  // Everything the conversions were handed, the unknown in the VARIANT too, is released.
  EXPECT_EQ(uia->live_objects(), before);
}

// The figure: one read of a window of 300 elements, with the calls into the automation objects per element.
TEST_F(UiaLayerTest, ReadOfThreeHundredElements) {
  uia->edit([&](State& s) {
    auto big = make_node(50032, "Settings", [](Node& n) {
      n.hwnd = 0x9999;
      n.pid = settings_pid;
    });
    for (int g = 0; g < 23; ++g) {
      auto group = make_node(50026, "Group " + std::to_string(g));
      for (int i = 0; i < 12; ++i) {
        switch (i % 4) {
          case 0: group->children.push_back(make_node(50020, "Text " + std::to_string(i))); break;
          case 1:
            group->children.push_back(
                make_node(50000, "Button " + std::to_string(i), [](Node& n) { n.invoke = true; }));
            break;
          case 2:
            group->children.push_back(make_node(50002, "Check " + std::to_string(i), [](Node& n) { n.toggle = 0; }));
            break;
          default:
            group->children.push_back(make_node(50004, "Field " + std::to_string(i), [](Node& n) { n.value = "x"; }));
        }
      }
      big->children.push_back(group);
    }
    // Tops the tree up to 300: the window is 1 and 23 groups of 1 + 12 make 299, which leaves 300
    // - 1 - 299 = 0 tail elements. The loop fills the gap if the group figures are lowered.
    for (int i = 0; i < 300 - 1 - 23 * 13; ++i) big->children.push_back(make_node(50020, "Tail " + std::to_string(i)));
    s.root->children = {big};
    std::int32_t next = 1;
    number(*s.root, next);
  });
  // Drops the calls counted so far, so that the totals below leave out building the tree and
  // earlier work.
  uia->reset_counts();
  const auto start = std::chrono::steady_clock::now();
  auto window = backend->read_window(AppKind::Settings);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(window) << window.error().message;
  std::function<int(const a11y::Element&)> count = [&](const a11y::Element& e) {
    int n = 1;
    for (const auto& c : e.children) n += count(c);
    return n;
  };
  ASSERT_EQ(count(*window), 300);
  const long total = uia->total_calls();
  // With the limit of 40 below, 300 elements allow up to 12000 calls, AddRef and Release included.
  const double per_element = static_cast<double>(total) / 300;
  std::printf("read of 300 elements: %.1f ms, %ld calls into the automation objects (%.1f per element)\n",
              std::chrono::duration<double, std::milli>(took).count(), total, per_element);
  const std::string by_method = uia->read<std::string>([](const State& s) {
    std::string out;
    for (const auto& [method, n] : s.calls) out += " " + method + "=" + std::to_string(n);
    return out;
  });
  // total also counts AddRef and Release, which have no entry in calls, so the difference is their
  // number.
  std::printf("AddRef+Release %ld;%s\n", total - uia->read<long>([](const State& s) {
    long n = 0;
    for (const auto& [method, k] : s.calls) n += k;
    return n;
  }), by_method.c_str());
  // What a change to the walk or the layer may not silently grow.
  EXPECT_LE(per_element, 40);
}

}  // namespace
}  // namespace tinkerly::plat
