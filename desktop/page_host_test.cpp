// The shared page host over a fake backend that records what it is asked to evaluate, so the framework's own
// rules are checked without a window system.
#include "desktop/page_host.hpp"
#include "tests/support/environment.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

namespace tinkerly::desktop {
namespace {

// Keeps just its label and whether it is shown; the rest are fixed replies, such as the 800 by 600
// inner size that the plugin test expects to read back.
class FakeWindow final : public Window {
public:
    explicit FakeWindow(std::string label) : label_(std::move(label)) {}
    std::string label() const override { return label_; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    void close() override {}
    void unminimize() override {}
    void set_focus() override {}
    bool is_visible() const override { return visible; }
    bool is_focused() const override { return false; }
    bool is_minimized() const override { return false; }
    void request_user_attention() override {}
    void set_always_on_top(bool) override {}
    void set_opaque_background(Colour) override {}
    std::expected<PhysicalSize, std::string> inner_size() const override { return PhysicalSize{800, 600}; }
    std::expected<PhysicalSize, std::string> outer_size() const override { return PhysicalSize{800, 600}; }
    std::expected<void, std::string> set_inner_size(PhysicalSize) override { return {}; }
    std::expected<void, std::string> set_outer_position(PhysicalPosition) override { return {}; }
    bool apply_mica() override { return false; }
    bool apply_acrylic() override { return false; }
    std::optional<Monitor> current_monitor() const override { return std::nullopt; }
    Theme theme() const override { return Theme::light; }
    void start_dragging() override {}
    bool visible = false;

private:
    std::string label_;
};

struct Evaluation {
    std::string label;
    std::string script;
};

// Stands in for a window system: it records specs and scripts and holds back each evaluation's
// completion until pump(), so a test decides when a turn happens. Create it with make_shared,
// since the base calls shared_from_this().
class FakeHost final : public PageHost {
public:
    FakeHost(CommandHandler handler, Hooks hooks)
        : PageHost(config(), std::move(handler), std::move(hooks), no_instance(), {"tinkerly"}) {}

    // Static, like no_instance(), because both are called for the base's constructor arguments,
    // before the FakeHost itself exists.
    static AppConfig config() {
        AppConfig c;
        c.version = "1.2.3";
        c.assets = std::make_shared<AssetTable>(std::vector<EmbeddedAsset>{}, std::vector<std::string>{},
                                                std::vector<std::string>{});
        return c;
    }
    // Each host is the primary copy of its own identifier, in the test's own runtime folder.
    static SingleInstance no_instance() {
        // The counter gives hosts within this process different identifiers, page-host-1,
        // page-host-2 and so on, so a second host is not taken for a later start of the first.
        static int count = 0;
        auto instance = SingleInstance::acquire("com.example.page-host-" + std::to_string(++count), {});
        if (!instance) ADD_FAILURE() << instance.error();
        return std::move(*instance);
    }

    std::expected<void, std::string> begin() { return start(); }

    // One turn after another until nothing is left: the queue, then the evaluations' completions.
    void pump() {
        // Goes on while a job was posted or an evaluation awaits its completion; the limit of 100
        // rounds turns an endless exchange into a failed expectation instead of a hang.
        for (int guard = 0; guard < 100 && (woken || !pending.empty()); ++guard) {
            woken = false;
            drain_main_queue();
            // Taken out before the calls, because a completion can start the next evaluation and
            // so add to pending during the loop. That one is completed in the next round.
            auto done = std::move(pending);
            pending.clear();
            for (auto& d : done) d(std::nullopt);
        }
    }

    // The script the main window's page was given, and the secret token inside it.
    std::string token() const {
        // Reads the token out of the script as the page would hold it, up to the closing quote. It
        // relies on begin() having succeeded, since the main window's spec is the first one
        // recorded.
        constexpr std::string_view key = "const TOKEN = \"";
        const std::string& script = specs.front().script;
        auto at = script.find(key) + key.size();
        return script.substr(at, script.find('"', at) - at);
    }
    // Builds the text a page would send, with the genuine token, so that a refusal in a test must
    // come from something else.
    std::string message(std::uint64_t id, const std::string& cmd, const Json& args = Json::object()) const {
        return Json{{"token", token()}, {"id", id}, {"cmd", cmd}, {"args", args}}.dump();
    }
    std::string all_scripts() const {
        std::string out;
        for (const auto& e : evaluations) out += e.script + "\n";
        return out;
    }

    std::vector<NativeWindowSpec> specs;
    std::vector<Evaluation> evaluations;
    // Completions the delivery is still waiting for. Until one is called, further entries for that
    // window stay queued.
    std::vector<DeliveryBackend::Done> pending;
    bool woken = false;
    bool quit = false;

protected:
    std::expected<std::unique_ptr<Window>, std::string> create_native_window(const NativeWindowSpec& spec) override {
        specs.push_back(spec);
        return std::make_unique<FakeWindow>(spec.options.label);
    }
    // Completes nothing itself: calling done here would hide the waiting that a real web view
    // causes.
    void evaluate(Window& window, const std::string& script, DeliveryBackend::Done done) override {
        evaluations.push_back({window.label(), script});
        pending.push_back(std::move(done));
    }
    // May run on a worker thread, under the queue's lock. woken is a plain bool, so a test joins
    // its worker before it pumps.
    void wake_main_loop() override { woken = true; }
    // Spins until a job calls quit_main_loop(), so a test has to call request_exit() before run()
    // or from a job.
    void run_main_loop() override {
        while (!quit) pump();
    }
    void quit_main_loop() override { quit = true; }
    std::expected<void, std::string> notify(const std::string&, const std::string&) override { return {}; }
    void reveal_folder(const std::filesystem::path&, std::function<void(std::expected<void, std::string>)> done) override {
        done(std::unexpected(std::string("no file manager")));
    }
};

// Written out in full rather than built from kPageOrigin, so the comparison with main.uri also
// notices a changed origin.
constexpr const char* kMainPage = "tinkerly://localhost/";

// Gives the whole test program a private runtime folder, with a random suffix so that parallel
// runs do not meet, and removes it at the end.
class RuntimeFolder : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("tinkerly-page-host-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directory(dir_);
        // The XDG rules want the runtime folder accessible to its owner alone.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
        tinkerly::testing::set_environment("XDG_RUNTIME_DIR", dir_.string());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

private:
    std::filesystem::path dir_;
};
// Registered during static initialisation, before the tests run, so the variable is set when the
// first host acquires its instance. GoogleTest owns the object and deletes it.
const auto* const runtime_folder = ::testing::AddGlobalTestEnvironment(new RuntimeFolder);

TEST(PageHost, MainWindowIsBuiltWithTheIpcScriptAndShownAfterSetup) {
    std::vector<std::string> order;
    Hooks hooks;
    hooks.setup = [&](std::shared_ptr<AppHandle> app) {
        // Records a different word if the window is already visible, so the order check below also
        // proves that setup ran while it was hidden.
        order.push_back(app->window("main")->is_visible() ? "setup after show" : "setup");
    };
    hooks.run_event = [&](AppHandle&, RunEventKind kind) {
        if (kind == RunEventKind::ready) order.push_back("ready");
    };
    auto host = std::make_shared<FakeHost>(nullptr, hooks);
    ASSERT_TRUE(host->begin());
    ASSERT_EQ(host->specs.size(), 1u);
    const NativeWindowSpec& main = host->specs[0];
    EXPECT_TRUE(main.with_ipc && main.main);
    EXPECT_EQ(main.uri, kMainPage);
    // 16 random bytes written as hex digits.
    EXPECT_EQ(host->token().size(), 32u);
    // Nothing is shown by begin() itself; the job that does it waits for the pump.
    EXPECT_FALSE(host->window("main")->is_visible());
    host->pump();
    EXPECT_TRUE(host->window("main")->is_visible());
    EXPECT_EQ(order, (std::vector<std::string>{"setup", "ready"}));

    WindowOptions overlay;
    overlay.label = "overlay";
    overlay.page = "overlay.html";
    overlay.initialization_script = "window.x = 1";
    ASSERT_TRUE(host->create_window(overlay));
    EXPECT_EQ(host->specs[1].uri, "tinkerly://localhost/overlay.html");
    // The script passes through untouched, so a secondary window has no token to call with.
    EXPECT_EQ(host->specs[1].script, "window.x = 1");
    EXPECT_FALSE(host->specs[1].with_ipc);
    EXPECT_TRUE(host->window("overlay")->is_visible());
    EXPECT_FALSE(host->create_window(overlay)) << "a second window with the same label";
}

TEST(PageHost, ChannelMessagesFromAnotherThreadArriveInOrderBeforeTheAnswer) {
    std::thread worker;
    auto host = std::make_shared<FakeHost>(
        [&](Invocation call) {
            // The call moves into the thread, which keeps the responder alive after the handler
            // has returned true and on_page_message has dropped its own reference.
            worker = std::thread([call = std::move(call)] {
                // The page names the channel inside its arguments; here the id is 4, which
                // reappears as the second number of each progress entry.
                auto channel = call.open_channel(call.args["on"][kChannelKey].get<std::uint64_t>());
                for (int i = 0; i < 3; ++i) channel->send(Json{{"step", i}});
                call.responder->resolve("done");
                channel->send("too late");  // after the answer: still numbered, never counted
            });
            return true;
        },
        Hooks{});
    ASSERT_TRUE(host->begin());
    host->pump();
    host->on_page_message("main", kMainPage, host->message(7, "work", Json{{"on", {{kChannelKey, 4}}}}));
    // All entries are queued once the thread has ended, so the pump sees them together and the
    // result does not depend on timing.
    worker.join();
    host->pump();
    const std::string all = host->all_scripts();
    const auto first = all.find(R"([0,4,0,{"step":0}])");
    const auto third = all.find(R"([0,4,2,{"step":2}])");
    // The closing {"4":3} says that channel 4 had sent three messages when the call was resolved;
    // the late one is not in it.
    const auto answer = all.find(R"([1,7,true,"done",{"4":3}])");
    ASSERT_NE(first, std::string::npos) << all;
    ASSERT_NE(third, std::string::npos) << all;
    ASSERT_NE(answer, std::string::npos) << all;
    EXPECT_LT(first, third);
    EXPECT_LT(third, answer);
}

TEST(PageHost, RefusesCallsThatAreNotFromTheMainWindowsOwnPage) {
    int handled = 0;
    auto host = std::make_shared<FakeHost>(
        [&](Invocation call) {
            ++handled;
            call.responder->resolve(nullptr);
            return true;
        },
        Hooks{});
    ASSERT_TRUE(host->begin());
    WindowOptions overlay;
    overlay.label = "overlay";
    ASSERT_TRUE(host->create_window(overlay));
    host->pump();
    // Cleared so that anything found after a refused call must have been caused by that call.
    host->evaluations.clear();

    struct Case {
        const char* label;
        const char* page;
    };
    // In turn: the right page in the wrong window, a foreign page, a host name that merely begins
    // like ours, an unknown address, and a label that no window has.
    for (const Case& c : {Case{"overlay", kMainPage}, Case{"main", "https://example.com/"},
                          Case{"main", "tinkerly://localhost.example.com/"}, Case{"main", ""},
                          Case{"gone", kMainPage}}) {
        // The token is the right one, so only the checks on window and origin can refuse these
        // calls. They leave no evaluation behind, as the refusal is not answered.
        host->on_page_message(c.label, c.page, host->message(1, "work"));
        host->pump();
        EXPECT_EQ(handled, 0) << c.label << " " << c.page;
        EXPECT_TRUE(host->evaluations.empty()) << c.label << " " << c.page;
    }

    // From the right page but with a wrong token: refused, and the call with a usable id hears why.
    host->on_page_message("main", kMainPage, R"({"token":"guess","id":3,"cmd":"work","args":{}})");
    // The token and id are good here but the arguments are a list, so parsing fails with id 5
    // known and the page gets a rejection for it.
    host->on_page_message("main", kMainPage, host->message(5, "work", Json::array()));
    host->pump();
    EXPECT_EQ(handled, 0);
    EXPECT_NE(host->all_scripts().find(R"([1,5,false,"command arguments must be an object",{}])"), std::string::npos)
        << host->all_scripts();
}

TEST(PageHost, PluginCommandsAndUnknownNames) {
    auto host = std::make_shared<FakeHost>([](Invocation) { return false; }, Hooks{});
    ASSERT_TRUE(host->begin());
    host->pump();
    struct Case {
        const char* cmd;
        // The batch element expected for the answer: 1 for an answer, the call's id (also 1),
        // success, the value, and the channel counts, empty here.
        const char* entry;
    };
    const Case cases[] = {
        {"plugin:app|version", R"([1,1,true,"1.2.3",{}])"},
        {"plugin:window|inner_size", R"([1,1,true,{"height":600,"width":800},{}])"},
        {"plugin:window|is_visible", R"([1,1,true,true,{}])"},
        {"plugin:fs|read_file", R"([1,1,false,"fs|read_file not allowed",{}])"},
        {"plugin:opener|reveal_item_in_dir", R"([1,1,false,"file not found: ",{}])"},
        {"no_such_command", R"([1,1,false,"Command no_such_command not found",{}])"},
    };
    for (const auto& c : cases) {
        // Every row uses id 1, so entries left from an earlier row could otherwise satisfy the
        // search.
        host->evaluations.clear();
        host->on_page_message("main", kMainPage, host->message(1, c.cmd));
        host->pump();
        EXPECT_NE(host->all_scripts().find(c.entry), std::string::npos) << c.cmd << ": " << host->all_scripts();
    }
}

TEST(PageHost, AfterTheLoopEndsJobsAreRefusedAndTheExitHookRanOnce) {
    std::vector<RunEventKind> events;
    Hooks hooks;
    hooks.run_event = [&](AppHandle&, RunEventKind kind) { events.push_back(kind); };
    auto host = std::make_shared<FakeHost>(nullptr, hooks);
    ASSERT_TRUE(host->begin());
    bool late_ran = false;
    // Posted before the loop runs, behind the job from begin(); one drain runs both, which gives
    // ready and then exit_requested. The exit event follows once the loop has returned.
    host->request_exit(3);
    EXPECT_EQ(host->run(), 3);
    EXPECT_FALSE(host->post_to_main_thread([&] { late_ran = true; }));
    host->pump();
    EXPECT_FALSE(late_ran);
    EXPECT_EQ(events, (std::vector<RunEventKind>{RunEventKind::ready, RunEventKind::exit_requested, RunEventKind::exit}));
}

TEST(PageHost, AWindowThatWentIsForgottenAndItsLabelFreed) {
    auto host = std::make_shared<FakeHost>(nullptr, Hooks{});
    ASSERT_TRUE(host->begin());
    WindowOptions overlay;
    overlay.label = "overlay";
    ASSERT_TRUE(host->create_window(overlay));
    // Called directly, as a backend would when its window system reports the window gone; the
    // lookup fails at once, before the object is deleted.
    host->window_destroyed("overlay");
    EXPECT_EQ(host->window("overlay"), nullptr);
    host->pump();  // deletes it on a later turn
    EXPECT_TRUE(host->create_window(overlay)) << "the label is free again";
}

}  // namespace
}  // namespace tinkerly::desktop
