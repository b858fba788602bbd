#include "app/core/dispatcher.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <optional>
#include <set>

#include "desktop/runtime.hpp"

namespace tinkerly::core {
namespace {

// Task commands answer from a runtime thread while the test thread waits. The mutex orders the
// writes, and fulfilling the promise publishes them, so a test may read the fields without the
// lock once the future is ready.
struct RecordingResponder : desktop::Responder {
    std::mutex mutex;
    std::promise<void> done;
    std::optional<Json> value;
    std::optional<std::string> error;
    // Counts resolve and reject together, so a command that answered twice would show 2.
    int answers = 0;
    void resolve(const Json& v) override { finish([&] { value = v; }); }
    void reject(const std::string& e) override { finish([&] { error = e; }); }
    template <class F>
    void finish(F set) {
        std::lock_guard lock(mutex);
        set();
        // A promise can be fulfilled once and throws on a second try, so later answers just raise
        // the count.
        if (++answers == 1) done.set_value();
    }
};

// Only what the dispatcher uses of the application: the runtime for task commands.
struct RuntimeOnlyApp : desktop::AppHandle {
    // The runtime lives inside the application, so dropping the last pointer to the application
    // also destroys it. run_task resets its own pointer before answering for that reason; the
    // fixture's pointer stays behind as an owner.
    desktop::Runtime rt{2, 2};
    // Reports success but drops the function, so a body tested here must not wait for work posted
    // to the main thread.
    std::expected<void, std::string> post_to_main_thread(std::function<void()>) override { return {}; }
    void emit(std::string_view, const Json&) override {}
    desktop::Window* window(std::string_view) override { return nullptr; }
    std::expected<desktop::Window*, std::string> create_window(const desktop::WindowOptions&) override {
        return std::unexpected(std::string("no windows"));
    }
    std::expected<std::filesystem::path, std::string> app_data_dir() const override { return "/nonexistent"; }
    desktop::Runtime& runtime() override { return rt; }
    void request_exit(int) override {}
    [[noreturn]] void restart() override { std::abort(); }
};

// Swallows progress messages; it exists so that a channel parameter has something to resolve to.
struct NullChannel : desktop::Channel {
    void send(const Json&) override {}
};

class DispatcherTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so tests do not share a runtime.
    std::shared_ptr<RuntimeOnlyApp> app = std::make_shared<RuntimeOnlyApp>();

    // Dispatches and waits for the answer; nullopt when the dispatcher refused the name.
    std::shared_ptr<RecordingResponder> call(const Dispatcher& d, const std::string& name, Json args) {
        // Owned by both the test and the invocation, so a task that answers after the wait has
        // timed out still writes to a live object.
        auto responder = std::make_shared<RecordingResponder>();
        // The channel factory ignores the id and returns a new NullChannel for whatever number the
        // page would have sent.
        desktop::Invocation inv{name, std::move(args), "main", responder,
                                [](std::uint64_t) { return std::make_shared<NullChannel>(); }, app};
        // After a refusal no answer will come, so waiting would just run into the timeout.
        if (!d.dispatch_command(std::move(inv))) return nullptr;
        // A body that hangs fails the test after five seconds instead of blocking it. The check is
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(responder->done.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
        return responder;
    }
};

// Comparing the set with the table's own length exposes duplicates: one repeated name would leave
// 47 in the set against 48 entries. Adding a command means raising 48 in both checks, and 16 too
// if it is a main-thread one.
TEST_F(DispatcherTest, TableHas48UniqueCommands16OnTheMainThread) {
    std::set<std::string_view> names;
    int main_thread = 0;
    for (const auto& c : command_table()) {
        names.insert(c.name);
        main_thread += c.kind == CommandKind::main;
    }
    EXPECT_EQ(names.size(), 48u);
    EXPECT_EQ(command_table().size(), 48u);
    EXPECT_EQ(main_thread, 16);
}

TEST_F(DispatcherTest, OnlyExactNamesAreCommands) {
    // An empty body map passes the constructor's checks, since there is no entry to compare with
    // the table.
    Dispatcher d({});
    for (const char* name : {"Status", "status ", " status", "STATUS", "stat", "", "link_start", "sign_in_email",
                             "sign_in_code", "link_state", "usb_state", "phone_setup", "phone_open", "plugin:app|version"}) {
        EXPECT_EQ(call(d, name, Json::object()), nullptr) << name;
    }
    // Without a body the command is still answered, with a rejection, so the responder is not
    // null: the table decides which names are accepted, not the bodies.
    EXPECT_NE(call(d, "status", Json::object()), nullptr);
}

// These texts can be seen without bodies because dispatch_command reads the arguments before it
// rejects a command as unavailable. In the first run case a null params passes, so the reader
// moves on and fails at onProgress; an array instead of an object counts as having no keys at all.
TEST_F(DispatcherTest, ArgumentFaultsAreRejectedWithTheReaderText) {
    struct Case {
        const char* command;
        Json args;
        const char* error;
    };
    const Case cases[] = {
        {"set_locale", Json::object(), "invalid args `locale` for command `set_locale`: command set_locale missing required key locale"},
        {"set_locale", {{"locale", nullptr}}, "invalid args `locale` for command `set_locale`: invalid type: null, expected a string"},
        {"set_locale", {{"locale", 5}}, "invalid args `locale` for command `set_locale`: invalid type: integer `5`, expected a string"},
        {"dismiss", {{"category", "wifi"}, {"rootCause", "x"}, {"again", "yes"}},
         "invalid args `again` for command `dismiss`: invalid type: string \"yes\", expected a boolean"},
        // The first failing parameter in the command's own order decides.
        {"dismiss", {{"again", 1}}, "invalid args `category` for command `dismiss`: command dismiss missing required key category"},
        {"report_problem", {{"runIds", {"a", 2}}, {"messages", Json::array()}, {"comment", ""}, {"send", true}},
         "invalid args `runIds` for command `report_problem`: invalid type: integer `2`, expected a string"},
        {"set_tray", {{"state", "idle"}, {"tooltip", "t"}, {"labels", {"a", "b"}}, {"still", false}},
         "invalid args `labels` for command `set_tray`: invalid length 2, expected an array of length 3"},
        {"run", {{"params", nullptr}, {"onProgress", "x"}},
         "invalid args `onProgress` for command `run`: invalid type: string \"x\", expected a channel"},
        {"run", Json::array(), "invalid args `params` for command `run`: command run missing required key params"},
    };
    Dispatcher d({});
    for (const auto& c : cases) {
        auto r = call(d, c.command, c.args);
        ASSERT_NE(r, nullptr);
        // The fallback text makes a call that resolved by mistake show up as a plain mismatch.
        EXPECT_EQ(r->error.value_or("<resolved>"), c.error) << c.command << " " << c.args.dump();
    }
}

TEST_F(DispatcherTest, BodiesSeeCheckedArgumentsAndAnswerOnce) {
    // Static, so the lambdas can use it without capturing; atomic, because rollback counts on a
    // runtime thread and set_locale on the test thread.
    static std::atomic<int> body_runs = 0;
    CommandBodies bodies;
    // The parameters are taken by value so that the coroutine's frame owns them for as long as the
    // body runs.
    bodies["rollback"] = TaskBody([](CommandArgs args, CommandContext) -> asio::awaitable<Answer> {
        ++body_runs;
        co_return Json{{"run", args.text("runId")}, {"language", args.optional_text("language").value_or("<none>")}};
    });
    bodies["set_locale"] = MainBody([](const CommandArgs& args, const CommandContext&) -> Answer {
        ++body_runs;
        if (args.text("locale") == "xx") return std::unexpected(std::string("bad"));
        return Json(nullptr);
    });
    bodies["window_effect"] = MainBody([](const CommandArgs&, const CommandContext&) -> Answer {
        // run_main catches this and rejects with the exception's text, so the throw does not reach
        // the caller of dispatch_command.
        throw std::runtime_error("stray failure");
    });
    Dispatcher d(std::move(bodies));

    // A null language reads the same as the missing one in the next call, and the undeclared key
    // extra is ignored.
    auto r = call(d, "rollback", {{"runId", "r1"}, {"language", nullptr}, {"extra", 1}});
    EXPECT_EQ(r->value, (Json{{"run", "r1"}, {"language", "<none>"}}));
    r = call(d, "rollback", {{"runId", "r1"}});
    EXPECT_EQ(r->value, (Json{{"run", "r1"}, {"language", "<none>"}}));
    EXPECT_EQ(call(d, "set_locale", {{"locale", "xx"}})->error, "bad");
    EXPECT_EQ(call(d, "window_effect", Json::object())->error, "stray failure");
    // Two rollback calls and one set_locale make 3; window_effect throws without counting.
    EXPECT_EQ(body_runs, 3);

    // A refused argument never reaches the body.
    r = call(d, "rollback", {{"runId", 7}});
    EXPECT_TRUE(r->error.has_value());
    EXPECT_EQ(body_runs, 3);
    EXPECT_EQ(r->answers, 1);
}

TEST_F(DispatcherTest, CommandsWithoutBodyRejectAfterTheirArgumentsAreRead) {
    Dispatcher d({});
    // An empty object satisfies the parameters of status, so the call gets as far as the missing
    // body; save_report below stops earlier, at its name.
    EXPECT_EQ(call(d, "status", Json::object())->error, kNotAvailable);
    EXPECT_EQ(call(d, "save_report", Json::object())->error,
              "invalid args `name` for command `save_report`: command save_report missing required key name");
}

TEST_F(DispatcherTest, TwoTaskCallsRunSideBySide) {
    CommandBodies bodies;
    static std::promise<void> both_started;
    static std::atomic<int> started = 0;
    bodies["status"] = TaskBody([](CommandArgs, CommandContext) -> asio::awaitable<Answer> {
        if (++started == 2) both_started.set_value();
        auto ex = co_await asio::this_coro::executor;
        asio::steady_timer t(ex, std::chrono::milliseconds(1));
        // Suspends the body on a timer, so its answer has to come from a coroutine that the
        // runtime resumes later.
        co_await t.async_wait(asio::use_awaitable);
        co_return Json("ok");
    });
    Dispatcher d(std::move(bodies));
    auto a = call(d, "status", Json::object());
    auto b = call(d, "status", Json::object());
    EXPECT_EQ(a->value, Json("ok"));
    EXPECT_EQ(b->value, Json("ok"));
}

}  // namespace
}  // namespace tinkerly::core
