// The bridge against the stand-in service over the real pipe (a Unix socket on Linux, a named pipe on Windows).
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "app/bridge/commands.hpp"
#include "app/bridge/exit_hooks.hpp"
#include "app/bridge/forgetting.hpp"
#include "app/bridge/line_reader.hpp"
#include "app/bridge/locale.hpp"
#include "app/bridge/service_call.hpp"
#include "app/bridge/service_events.hpp"
#include "platform/process/process.hpp"
#include "tests/bridge/fakes.hpp"
#include "tests/bridge/service_address.hpp"
#include "tools/standin-service/standin.hpp"

using namespace tinkerly;
using namespace tinkerly::testing;
using namespace std::chrono_literals;

namespace {

class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        service = std::make_unique<standin::Service>(address.path());
        ASSERT_TRUE(service->start());
        bridge::set_service_env({address.connector(), clock});
        bridge::install_a11y_port(a11y);
        bridge::set_ui_locale("");
        // Setting the locale can leave a change notice behind; taking it here keeps a listener
        // started later from acting on it.
        bridge::locale_changed().take_permit();
        // Drops conversations an earlier test recorded, which would otherwise be sent as extra
        // forget requests.
        bridge::take_pending_conversations();
    }
    void TearDown() override {
        // The runtime stops first, so that no task is still talking to the service while that
        // shuts down.
        runtime.stop();
        service->stop();
        bridge::install_a11y_port(nullptr);
    }

    // Blocks the test thread until the call has finished on the runtime, and returns its outcome.
    bridge::CallOutcome call(std::string method, Json params = Json::object(),
                             desktop::ChannelPtr channel = nullptr) {
        return run_sync(runtime, bridge::call_service(std::move(method), std::move(params), std::move(channel)));
    }
    // Runs a command by its registered name; an unknown name throws from at(). A MainBody runs
    // directly on the test thread, a TaskBody on the runtime. The body, arguments and context are
    // locals, which works because run_sync does not return before the task is done.
    core::Answer command(const std::string& name, Json args,
                         std::map<std::string, desktop::ChannelPtr, std::less<>> channels = {}) {
        core::CommandBodies bodies;
        bridge::register_bridge_commands(bodies);
        auto& body = bodies.at(name);
        core::CommandArgs a(std::move(args), std::move(channels));
        core::CommandContext ctx{app, "main"};
        if (auto* main = std::get_if<core::MainBody>(&body)) return (*main)(a, ctx);
        return run_sync(runtime, std::get<core::TaskBody>(body)(a, ctx));
    }
    // The line as received, not parsed and printed again, so tests can compare its exact text. The
    // loop runs to the end, so the latest match wins; no match gives an empty string. value()
    // throws on anything but an object, hence the check before it.
    std::string last_raw(const std::string& method) {
        std::string raw;
        for (auto& r : service->requests()) {
            if (r.request.is_object() && r.request.value("method", Json()) == method) raw = r.raw;
        }
        return raw;
    }
    // The ids of the forget requests the service received, in order.
    std::vector<std::string> forget_requests() {
        std::vector<std::string> ids;
        for (auto& r : service->requests()) {
            if (r.request.is_object() && r.request.value("method", Json()) == "forget")
                ids.push_back(r.request["params"].value("conversation_id", ""));
        }
        return ids;
    }
    void expect_clean_log() {
        // The text after << is evaluated just when the check fails, so front() is not called on an
        // empty list.
        for (auto& r : service->requests()) EXPECT_TRUE(r.violations.empty()) << r.raw << ": " << r.violations.front();
    }

    ServiceAddress address;
    std::unique_ptr<standin::Service> service;
    std::shared_ptr<InstantClock> clock = std::make_shared<InstantClock>();
    std::shared_ptr<FakeA11y> a11y = std::make_shared<FakeA11y>();
    desktop::Runtime runtime{4, 4};
    // Declared after runtime because it is built from it and has to be destroyed before it.
    std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>(runtime);
};

TEST_F(Bridge, ReplyKindsAndLineRules) {
    struct Case {
        const char* name;
        std::vector<Json> steps;
        bridge::CallOutcome outcome;
        std::vector<Json> progress;
    };
    const Json p1 = {{"step", "a"}}, p2 = {{"pct", 5}, {"step", "b"}};
    // Each case lists the lines the service sends, the expected outcome and the expected progress.
    // An error object comes back as JSON text with its keys sorted, so b before a is returned as
    // {"a":[1],"b":1}. A line with both progress and result counts as progress: its 2 is dropped
    // and the call goes on to the 3. Lines that are not objects, or have none of the known keys,
    // are skipped. A final line without a line feed still counts once the stream closes.
    std::vector<Case> cases = {
        {"progress then result", {{{"progress", p1}}, {{"progress", p2}}, {{"result", {{"ok", 1}}}}}, Json{{"ok", 1}}, {p1, p2}},
        {"null result", {{{"result", nullptr}}}, Json(nullptr), {}},
        {"error text", {{{"error", "nope"}}}, std::unexpected(std::string("nope")), {}},
        {"empty error", {{{"error", ""}}}, std::unexpected(std::string("")), {}},
        {"error object", {{{"error", {{"b", 1}, {"a", [] { return Json::array({1}); }()}}}}},
         std::unexpected(std::string(R"({"a":[1],"b":1})")), {}},
        {"progress wins over result", {{{"raw", R"({"progress":1,"result":2})"}}, {{"result", 3}}}, Json(3), {Json(1)}},
        {"skipped lines", {{{"raw", "[1,2]"}}, {{"raw", "7"}}, {{"raw", "\"x\""}}, {{"raw", "{}"}}, {{"raw", R"({"other":1})"}}, {{"result", true}}}, Json(true), {}},
        {"crlf", {{{"raw", "{\"progress\":1}\r"}}, {{"raw", "{\"result\":2}\r"}}}, Json(2), {Json(1)}},
        {"last line without lf", {{{"raw", R"({"result":"end"})"}, {"lf", false}}, {{"close", true}}}, Json("end"), {}},
        {"end of stream", {{{"progress", p1}}, {{"close", true}}}, std::unexpected(std::string("service closed the connection")), {p1}},
    };
    for (auto& c : cases) {
        // Clears the previous case's steps, since all cases script the same method.
        service->clear_scripts();
        service->script("status", c.steps);
        auto channel = std::make_shared<FakeChannel>();
        auto outcome = call("status", Json::object(), channel);
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(channel->all(), c.progress) << c.name;
    }
    expect_clean_log();
}

TEST_F(Bridge, BadLinesEndTheCallWithTheReadersMessage) {
    // An empty line is an error, unlike the skipped lines above; column 0 shows that the reader
    // found no character at all.
    service->script("status", {{{"raw", ""}}});
    auto empty = call("status");
    ASSERT_FALSE(empty);
    EXPECT_NE(empty.error().find("at line 1 column 0"), std::string::npos) << empty.error();

    service->clear_scripts();
    service->script("status", {{{"raw", R"({"result":tru})"}}});
    auto broken = call("status");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find(" at line 1 column "), std::string::npos) << broken.error();

    service->clear_scripts();
    // Sent as base64 because a lone 0xff byte is not valid UTF-8 and could not stand in a JSON
    // string of the script.
    service->script("status", {{{"raw_b64", "eyJyZXN1bHQiOiL/In0K"}}});  // {"result":"\xff"}
    auto bad_utf8 = call("status");
    ASSERT_FALSE(bad_utf8);
    EXPECT_NE(bad_utf8.error().find("invalid utf-8"), std::string::npos) << bad_utf8.error();
}

// A hostile service: each kind of line nested far too deep ends that call alone with the reader's message;
// the next call on a new connection is answered.
TEST_F(Bridge, DeeplyNestedLinesEndTheirCallOnly) {
    // nested(2) is "[[]]": the given number of arrays, one inside the other.
    const auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const std::string deep = nested(100000);
    const std::string too_deep = "nesting deeper than 256 levels at line 1 column ";
    struct Case {
        const char* name;
        std::vector<Json> steps;
    };
    // The bound counts the line's own object, so 256 arrays inside it make 257 levels, one too
    // many. Where a result follows the deep line, it must not be reached.
    const std::vector<Case> cases = {
        {"result", {{{"raw", R"({"result":)" + deep + "}"}}}},
        {"error", {{{"raw", R"({"error":)" + deep + "}"}}}},
        {"progress before a result", {{{"raw", R"({"progress":)" + deep + "}"}}, {{"result", 1}}}},
        {"ui op", {{{"raw", R"({"ui":{"op":"read","path":)" + deep + "}}"}}, {{"result", 1}}}},
        {"one level beyond", {{{"raw", R"({"result":)" + nested(256) + "}"}}}},
    };
    for (const auto& c : cases) {
        service->clear_scripts();
        service->script("status", c.steps);
        auto channel = std::make_shared<FakeChannel>();
        auto outcome = call("status", Json::object(), channel);
        ASSERT_FALSE(outcome) << c.name;
        // Just the start is compared, because the column differs with the text in front of the
        // nesting.
        EXPECT_TRUE(outcome.error().starts_with(too_deep)) << c.name << ": " << outcome.error();
        // The deep line must leave no trace: its progress is not relayed, and its ui operation is
        // not answered.
        EXPECT_TRUE(channel->all().empty()) << c.name;
        EXPECT_TRUE(service->requests().back().ui_results.empty()) << c.name;
    }
    // 256 levels, the line's own object included, are read and relayed.
    service->clear_scripts();
    service->script("status", {{{"raw", R"({"result":)" + nested(255) + "}"}}});
    auto at_bound = call("status");
    ASSERT_TRUE(at_bound) << at_bound.error();
    EXPECT_EQ(to_json_text(*at_bound), nested(255));
}

TEST_F(Bridge, OverlongReplyLineIsRefused) {
    // The line is not valid JSON either, so getting the length message instead of a parse error
    // shows that the length is checked first.
    service->script("status", {{{"raw", std::string(bridge::max_line_bytes + 10, 'x')}}});
    auto outcome = call("status");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "reply line longer than 16 MiB");
}

TEST_F(Bridge, UiOpIsServedAndAnsweredWithOneLine) {
    // Two operations in a row check that each gets its own reply line, in order, before the
    // service goes on to the result.
    service->script("status", {{{"ui", {{"op", "read"}}}}, {{"ui", {{"op", "click"}}}}, {{"result", 1}}});
    EXPECT_EQ(call("status"), bridge::CallOutcome(Json(1)));
    auto log = service->requests().back();
    EXPECT_EQ(log.ui_results, (std::vector<std::string>{R"({"ui_result":{"ok":true,"op":"read"}})",
                                                         R"({"ui_result":{"ok":true,"op":"click"}})"}));
    expect_clean_log();
}

TEST_F(Bridge, NoAutomationAnswersAFailedOp) {
    // Without a port the operation is answered as failed instead of being left open, so the
    // service can go on and the call still returns its result.
    bridge::install_a11y_port(nullptr);
    service->script("status", {{{"ui", {{"op", "read"}}}}, {{"result", 1}}});
    EXPECT_EQ(call("status"), bridge::CallOutcome(Json(1)));
    auto reply = Json::parse(service->requests().back().ui_results.at(0))["ui_result"];
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply["error"], "failed");
    EXPECT_TRUE(reply["message"].is_string());
}

TEST_F(Bridge, CancelEndsWaitingCallsOnly) {
    service->script("status", {{{"hang", true}}});
    service->script("report", {{{"hang", true}}});
    auto a = asio::co_spawn(runtime.io(), bridge::call_service("status", Json::object(), nullptr), asio::use_future);
    auto b = asio::co_spawn(runtime.io(), bridge::call_service("report", Json::object(), nullptr), asio::use_future);
    // Both calls must be waiting before the cancel: the signal is not stored, so one raised too
    // early would be lost and the futures below would never be ready.
    ASSERT_TRUE(eventually([&] { return bridge::cancel_signal().waiting() == 2; }));
    EXPECT_EQ(command("cancel", Json::object()), core::Answer(Json(nullptr)));
    EXPECT_EQ(a.get(), bridge::CallOutcome(std::unexpected(std::string("cancelled"))));
    EXPECT_EQ(b.get(), bridge::CallOutcome(std::unexpected(std::string("cancelled"))));
    // Nothing is stored: the next call is not affected.
    service->clear_scripts();
    EXPECT_TRUE(call("status").has_value());
}

TEST_F(Bridge, CancelDuringAnOpDropsItsReply) {
    // The operation takes 200 ms of real time, long enough for the cancel to arrive while it is
    // running.
    a11y->delay_ms = 200;
    service->script("status", {{{"ui", {{"op", "slow"}}}}, {{"result", 1}}});
    auto pending = asio::co_spawn(runtime.io(), bridge::call_service("status", Json::object(), nullptr), asio::use_future);
    // Waits until the operation has begun. The list is filled on another thread, hence the lock.
    ASSERT_TRUE(eventually([&] { std::lock_guard l(a11y->mutex); return !a11y->ops.empty(); }));
    bridge::cancel_signal().raise_all();
    EXPECT_EQ(pending.get(), bridge::CallOutcome(std::unexpected(std::string("cancelled"))));
    EXPECT_EQ(a11y->finished_ops.load(), 0);  // ended before the op did
    // The cancel ends the call but not the operation, which runs to its end; its reply then has
    // nowhere to go.
    ASSERT_TRUE(eventually([&] { return a11y->finished_ops.load() == 1; }));
    ASSERT_TRUE(service->wait_for("status", 1, 1s));
    // The service notices the closed connection on its own thread, so this may take a moment.
    ASSERT_TRUE(eventually([&] { return service->requests().back().client_closed_early; }));
    EXPECT_TRUE(service->requests().back().ui_results.empty());
}

TEST_F(Bridge, TwoCallsAtOnceEachGetTheirOwnAnswer) {
    // The first call is answered later than the second, so answers handed out in order of arrival
    // would be swapped and show up here.
    service->script("status", {{{"sleep_ms", 50}}, {{"result", "slow"}}});
    service->script("report", {{{"result", "fast"}}});
    auto a = asio::co_spawn(runtime.io(), bridge::call_service("status", Json::object(), nullptr), asio::use_future);
    auto b = asio::co_spawn(runtime.io(), bridge::call_service("report", Json::object(), nullptr), asio::use_future);
    EXPECT_EQ(a.get(), bridge::CallOutcome(Json("slow")));
    EXPECT_EQ(b.get(), bridge::CallOutcome(Json("fast")));
}

TEST_F(Bridge, ServiceNotRunningFailsAtOnceWithTheOsText) {
    service->stop();
    auto outcome = call("status");
    ASSERT_FALSE(outcome);
    // Code 2 is "not found" on both systems: the socket file on Linux, the pipe name on Windows.
    EXPECT_EQ(outcome.error(), platform::os_error_text(2));
    EXPECT_TRUE(outcome.error().ends_with(" (os error 2)")) << outcome.error();
    // No sleep was recorded, so the call failed without waiting to try again.
    EXPECT_TRUE(clock->sleeps.empty());
}

TEST_F(Bridge, EachRelaySendsItsRequestLine) {
    bridge::set_ui_locale("de");
    auto ch = std::make_shared<FakeChannel>();
    struct Case {
        const char* command;
        Json args;
        const char* method;
        const char* line;
    };
    // Expected lines have sorted keys and carry the locale beside the command's own parameters.
    // Argument names change form, rootCause to root_cause, and dismiss with again set becomes
    // undismiss. A report that brings its own locale keeps it, even the number 5, and null
    // parameters are passed on as null. A missing folder is sent as null by recover_points, but a
    // null one is left out by recover_search. prefs leaves out a null set yet sends false. run
    // becomes fix with ui forced to true, even when the caller said false.
    std::vector<Case> cases = {
        {"status", Json::object(), "status", R"({"id":1,"method":"status","params":{"locale":"de"}})"},
        {"first_scan", Json::object(), "first_scan", R"({"id":1,"method":"first_scan","params":{"locale":"de"}})"},
        {"history", Json::object(), "report", R"({"id":1,"method":"report","params":{"locale":"de"}})"},
        {"watch_stop", Json::object(), "watch_stop", R"({"id":1,"method":"watch_stop","params":{"locale":"de"}})"},
        {"dismiss", {{"category", "bluetooth"}, {"rootCause", "bluetooth.off"}, {"again", false}}, "dismiss",
         R"({"id":1,"method":"dismiss","params":{"category":"bluetooth","locale":"de","root_cause":"bluetooth.off"}})"},
        {"dismiss", {{"category", "c"}, {"rootCause", "r"}, {"again", true}}, "undismiss",
         R"({"id":1,"method":"undismiss","params":{"category":"c","locale":"de","root_cause":"r"}})"},
        {"phone_check", Json::object(), "phone_check", R"({"id":1,"method":"phone_check","params":{"locale":"de"}})"},
        {"link_report", {{"report", {{"id", "l1"}, {"state", "opened"}}}}, "link_report",
         R"({"id":1,"method":"link_report","params":{"id":"l1","locale":"de","state":"opened"}})"},
        {"link_report", {{"report", {{"locale", 5}}}}, "link_report", R"({"id":1,"method":"link_report","params":{"locale":5}})"},
        {"link_report", {{"report", nullptr}}, "link_report", R"({"id":1,"method":"link_report","params":null})"},
        {"recover_points", Json::object(), "recover_points", R"({"id":1,"method":"recover_points","params":{"folder":null,"locale":"de"}})"},
        {"recover_points", {{"folder", ""}}, "recover_points", R"({"id":1,"method":"recover_points","params":{"folder":"","locale":"de"}})"},
        {"recover_search", {{"query", "x"}, {"folder", nullptr}}, "recover_search", R"({"id":1,"method":"recover_search","params":{"locale":"de","query":"x"}})"},
        {"recover_search", {{"query", "x"}, {"folder", "documents"}}, "recover_search",
         R"({"id":1,"method":"recover_search","params":{"folder":"documents","locale":"de","query":"x"}})"},
        {"recover_preview", {{"id", "item-1"}}, "recover_preview", R"({"id":1,"method":"recover_preview","params":{"id":"item-1","locale":"de"}})"},
        {"recover_missing", {{"source", "file_history"}}, "recover_missing",
         R"({"id":1,"method":"recover_missing","params":{"folder":null,"locale":"de","source":"file_history","when":null}})"},
        {"sign_in", {{"lang", "it"}}, "sign_in", R"({"id":1,"method":"sign_in","params":{"lang":"it","locale":"de"}})"},
        {"sign_in_poll", {{"flow", "f9"}}, "sign_in_poll", R"({"id":1,"method":"sign_in_poll","params":{"flow":"f9","locale":"de"}})"},
        {"sign_out", Json::object(), "sign_out", R"({"id":1,"method":"sign_out","params":{"locale":"de"}})"},
        {"delete_account", Json::object(), "delete_account", R"({"id":1,"method":"delete_account","params":{"locale":"de"}})"},
        {"prefs", {{"set", nullptr}}, "prefs", R"({"id":1,"method":"prefs","params":{"locale":"de"}})"},
        {"prefs", {{"set", false}}, "prefs", R"({"id":1,"method":"prefs","params":{"locale":"de","set":false}})"},
        {"prefs", {{"set", {{"share_chats", true}}}}, "prefs", R"({"id":1,"method":"prefs","params":{"locale":"de","set":{"share_chats":true}}})"},
        {"chat_event", {{"conversationId", "c1"}, {"action", "done"}}, "telemetry",
         R"({"id":1,"method":"telemetry","params":{"action":"done","conversation_id":"c1","label":null,"locale":"de"}})"},
        {"report_problem", {{"runIds", Json::array()}, {"conversationId", nullptr}, {"messages", {"a", "b"}}, {"comment", "hi"}, {"send", false}},
         "report_problem",
         R"({"id":1,"method":"report_problem","params":{"comment":"hi","conversation_id":null,"locale":"de","messages":["a","b"],"run_ids":[],"send":false}})"},
        {"rollback", {{"runId", "r1"}}, "rollback", R"({"id":1,"method":"rollback","params":{"language":null,"locale":"de","run_id":"r1","ui":true}})"},
        {"run", {{"params", {{"category", "slow"}, {"ui", false}}}}, "fix", R"({"id":1,"method":"fix","params":{"category":"slow","locale":"de","ui":true}})"},
        {"run", {{"params", nullptr}}, "fix", R"({"id":1,"method":"fix","params":null})"},
    };
    // Just the request matters here, so the answers are dropped. Several cases share a method;
    // last_raw then finds the line sent by the current one.
    for (auto& c : cases) {
        (void)command(c.command, c.args, {{"onProgress", ch}});
        EXPECT_EQ(last_raw(c.method), std::string(c.line)) << c.command << " " << c.args.dump();
    }
    // The first relay also keeps its own locale-free form before any locale is set.
    bridge::set_ui_locale("");
    (void)command("sign_out", Json::object());
    // With an empty locale the key is left out instead of being sent as an empty string.
    EXPECT_EQ(last_raw("sign_out"), R"({"id":1,"method":"sign_out","params":{}})");
}

TEST_F(Bridge, RecoverRestoreRelaysProgressInOrder) {
    auto ch = std::make_shared<FakeChannel>();
    auto answer = command("recover_restore", {{"id", "item-1"}}, {{"onProgress", ch}});
    ASSERT_TRUE(answer);
    EXPECT_TRUE((*answer)["path"].is_string());
    EXPECT_EQ(ch->all(), (std::vector<Json>{{{"step", "Finding"}}, {{"step", "Copying"}}, {{"step", "Checking"}}}));
}

TEST_F(Bridge, RunRecordsServesEndsAndAttends) {
    a11y->flags = {true, false};  // the session showed its overlay
    app->main.focused = false;
    auto ch = std::make_shared<FakeChannel>();
    auto answer = command("run", {{"params", {{"category", "internet"}, {"conversation_id", "c-2"}}}}, {{"onProgress", ch}});
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["status"], "fixed");
    EXPECT_EQ(ch->all().size(), 2u);
    EXPECT_EQ(ch->all()[0]["pct"], 10);
    EXPECT_EQ(service->requests().back().ui_results.size(), 1u);
    // The session is ended once for each run, whether it succeeds or fails; the failing run below
    // raises the count to 2.
    EXPECT_EQ(a11y->ends.load(), 1);
    // The window is raised by a task that may still be running after the command has answered.
    ASSERT_TRUE(eventually([&] { return app->main.all().size() >= 2; }));
    auto calls = app->main.all();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "unminimize");
    EXPECT_EQ(calls[1], "show");

    // A numeric conversation id records nothing; a failing call still ends the session.
    service->script("fix", {{{"error", "broken"}}});
    EXPECT_EQ(command("run", {{"params", {{"conversation_id", 7}}}}, {{"onProgress", ch}}),
              core::Answer(std::unexpected(std::string("broken"))));
    EXPECT_EQ(a11y->ends.load(), 2);
    (void)command("run", {{"params", {{"conversation_id", "c-1"}}}}, {{"onProgress", ch}});
    (void)command("run", {{"params", {{"conversation_id", "c-1"}}}}, {{"onProgress", ch}});

    EXPECT_EQ(command("forget_chats", Json::object()), core::Answer(Json(nullptr)));
    // c-1 was recorded by two runs but is forgotten once, and the number 7 does not appear.
    EXPECT_EQ(service->forgotten(), (std::vector<std::string>{"c-1", "c-2"}));
    // A second forgetting has nothing to send.
    auto before = service->requests().size();
    // The first forgetting took the recorded ids, so the request count must stay the same.
    EXPECT_EQ(command("forget_chats", Json::object()), core::Answer(Json(nullptr)));
    EXPECT_EQ(service->requests().size(), before);
    expect_clean_log();
}

TEST_F(Bridge, AttentionRulesAfterRun) {
    // The attention task stops at its first wait (virtual time that never advances), so each case's window
    // requests are complete and nothing of an earlier case arrives late.
    auto held = std::make_shared<ManualClock>();
    // Has to be set before the first run, so that the attention task it starts waits on the held
    // clock.
    bridge::set_service_env({address.connector(), held});
    auto clear_calls = [&] {
        // The fake main thread adds to this list, so it is cleared under its lock.
        std::lock_guard lock(app->main.mutex);
        app->main.calls.clear();
    };
    // Posts a marker and waits for it. Work on the main thread runs in order, so everything posted
    // before the marker has finished by then. The promise can be a local because the wait does not
    // return before the marker has run.
    auto flush_main_thread = [&] {
        std::promise<void> ran;
        ASSERT_TRUE(app->post_to_main_thread([&ran] { ran.set_value(); }).has_value());
        ran.get_future().wait();
    };
    // Counts the tasks held at their first wait. They are not released within the test, so the
    // number grows: 0 after the first case, 1 after the second, 2 from the third on.
    std::size_t attention_tasks = 0;
    struct Case {
        const char* name;
        bridge::SessionFlags flags;
        Json result;
        std::vector<std::string> calls;
    };
    Json asks = {{"needs_user", {{"kind", "confirm_action"}, {"prompt", "?"}}}};
    // Raised: restored and shown, then kept on top while it takes the focus.
    const std::vector<std::string> raised = {"unminimize", "show", "on_top", "set_focus"};
    // With both flags set, the app asks for attention without raising the window, even though the
    // result asks for the user. The overlay flag alone raises it, and so does a needs_user object.
    // A null or text needs_user, or a result that is not an object, does nothing.
    std::vector<Case> cases = {
        {"needs_auth beats everything", {true, true}, asks, {"attention"}},
        {"overlay shown", {true, false}, Json::object(), raised},
        {"needs_user object", {false, false}, asks, raised},
        {"needs_user null", {false, false}, Json{{"needs_user", nullptr}}, {}},
        {"needs_user text", {false, false}, Json{{"needs_user", "yes"}}, {}},
        {"not an object", {false, false}, Json::array(), {}},
    };
    for (auto& c : cases) {
        clear_calls();
        a11y->flags = c.flags;
        service->clear_scripts();
        service->script("fix", {{{"result", c.result}}});
        (void)command("run", {{"params", Json::object()}}, {{"onProgress", std::make_shared<FakeChannel>()}});
        // Every request is posted before `run` answers or, when the window is raised, before the attention
        // task reaches its wait; the fake main thread runs them in order.
        if (c.calls == raised) ++attention_tasks;
        // For a case that raises the window this waits until its task is held; for the others the
        // count is already right. The flush then makes the recorded window calls complete.
        ASSERT_TRUE(eventually([&] { return held->waiting() == attention_tasks; })) << c.name;
        flush_main_thread();
        EXPECT_EQ(app->main.all(), c.calls) << c.name;
    }
    // A rollback's own needs_user does not count.
    clear_calls();
    a11y->flags = {};
    // The same result that raised the window after a run must have no effect here, neither a
    // window call nor a new waiting task.
    service->script("rollback", {{{"result", asks}}});
    (void)command("rollback", {{"runId", "r"}});
    flush_main_thread();
    EXPECT_TRUE(app->main.all().empty());
    EXPECT_EQ(held->waiting(), attention_tasks);
}

TEST_F(Bridge, ExitForgetsEveryRecordedConversation) {
    // Virtual time that never passes: a slow service (each answer takes real time) is never cut off.
    auto held = std::make_shared<ManualClock>();
    bridge::set_service_env({address.connector(), held});
    service->script("forget", {{{"sleep_ms", 30}}, {{"result", nullptr}}});
    for (const char* id : {"c", "a", "b"}) bridge::record_conversation(id);
    // A request to exit may still be turned down, so nothing is forgotten at this point; the exit
    // event sends the requests.
    bridge::on_run_event(*app, desktop::RunEventKind::exit_requested);
    EXPECT_TRUE(forget_requests().empty());
    bridge::on_run_event(*app, desktop::RunEventKind::exit);
    auto sent = forget_requests();
    // The calls run side by side, so their order of arrival is not fixed.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(bridge::take_pending_conversations().empty());
    expect_clean_log();
}

TEST_F(Bridge, ExitForgettingSendsEveryCallAndIsBoundedWhenTheServiceHangs) {
    auto held = std::make_shared<ManualClock>();
    bridge::set_service_env({address.connector(), held});
    service->script("forget", {{{"hang", true}}});
    const std::vector<std::string> ids = {"a", "b", "c", "d", "e"};
    for (const auto& id : ids) bridge::record_conversation(id);
    // The exit handler blocks until the forgetting ends, so it runs on a thread of its own while
    // the test watches and releases the clock.
    auto quit = std::async(std::launch::async, [&] { bridge::on_run_event(*app, desktop::RunEventKind::exit); });
    // Every conversation's call reaches the service while none is answered: the calls run side by side.
    ASSERT_TRUE(eventually([&] { return held->waiting() == ids.size() && forget_requests().size() == ids.size(); }));
    EXPECT_EQ(quit.wait_for(50ms), std::future_status::timeout);  // the hung calls hold quit until the bound
    held->release();                                                // the bound runs out
    ASSERT_EQ(quit.wait_for(5s), std::future_status::ready);
    auto sent = forget_requests();
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, ids);
    // One bound for the whole quit, not one after another per id.
    const std::chrono::milliseconds bound = bridge::exit_forget_bound;
    // Five entries, each with the full bound, show that every call began its wait with the whole
    // time left.
    EXPECT_EQ(held->all(), std::vector<std::chrono::milliseconds>(ids.size(), bound));
    // The ids are gone from the pending list even though the service answered none of them.
    EXPECT_TRUE(bridge::take_pending_conversations().empty());
}

TEST_F(Bridge, SecondStartShowsTheMainWindow) {
    bridge::on_second_instance(*app, {"--whatever"}, "/");
    // The unknown argument changes nothing. Unlike an attention raise after a run, the window is
    // not put on top.
    EXPECT_EQ(app->main.all(), (std::vector<std::string>{"unminimize", "show", "set_focus"}));
}

TEST_F(Bridge, HelperCommands) {
    EXPECT_EQ(command("helper_needed", Json::object()), core::Answer(Json(nullptr)));
    EXPECT_EQ(command("helper_install", {{"prompt", ""}}), core::Answer(std::unexpected(std::string("this build has no helper to set up"))));
    EXPECT_EQ(command("helper_uninstall", {{"prompt", "x"}}), core::Answer(std::unexpected(std::string("this build has no helper to set up"))));
    // The bundle folder lies two levels above the program: /opt/app/bin/tinkerly gives /opt/app. A
    // program directly under the root has no such folder, which is an error.
    auto at_root = bridge::helper_bundle_dir("/tinkerly");
    ASSERT_FALSE(at_root);
    EXPECT_EQ(at_root.error(), "no app bundle");
    EXPECT_EQ(bridge::helper_bundle_dir("/opt/app/bin/tinkerly").value_or(""), std::filesystem::path("/opt/app"));
    // Helper commands are answered without a request to the service.
    EXPECT_TRUE(service->requests().empty());
}

// Adds a running event listener with a ManualClock of its own, so its waits can be counted and
// released apart from those of ordinary calls.
class Listener : public Bridge {
protected:
    void start_listener() {
        runtime.spawn(bridge::listen_service_events(app, listen_clock));
    }
    std::vector<std::string> subscribe_lines() {
        std::vector<std::string> lines;
        for (auto& r : service->requests()) {
            // Expects every logged request to be an object, since value() throws on anything else.
            if (r.request.value("method", Json()) == "subscribe") lines.push_back(r.raw);
        }
        return lines;
    }
    std::shared_ptr<ManualClock> listen_clock = std::make_shared<ManualClock>();
};

TEST_F(Listener, ForwardsEventsIgnoresTheRestAndRaisesOnPhoneLink) {
    bridge::set_ui_locale("it");
    // Takes the notice left by the line above; otherwise the listener could take it for a new
    // change and end its first subscription.
    bridge::locale_changed().take_permit();
    start_listener();
    // The subscription has to stand before events are pushed.
    ASSERT_TRUE(eventually([&] { return service->subscriber_count() == 1; }));
    EXPECT_EQ(subscribe_lines(), (std::vector<std::string>{R"({"id":0,"method":"subscribe","params":{"locale":"it"}})"}));
    app->main.focused = false;
    // Of the seven lines pushed, three are forwarded: those with an event key, whatever its type,
    // so the number 5 passes. The empty object, the array and the plain result are ignored. The
    // line nested too deep is dropped without ending the subscription, as the phone_link after it
    // still arrives.
    service->push_event({{"event", "flagged"}, {"category", "internet"}});
    service->push_event(Json::object());
    service->push_event(Json::array());
    service->push_event({{"result", "subscribed"}});
    service->push_event({{"event", 5}});
    service->push_raw_event(R"({"event":"deep","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}");
    service->push_event({{"event", "phone_link"}, {"id", "l1"}});
    // The window is raised by a separate task, so both the events and the window calls are waited
    // for.
    ASSERT_TRUE(eventually([&] { return app->emitted().size() == 3 && app->main.all().size() >= 2; }));
    auto events = app->emitted();
    EXPECT_EQ(events[0]["payload"]["event"], "flagged");
    EXPECT_EQ(events[1]["payload"]["event"], 5);
    EXPECT_EQ(events[2]["payload"]["event"], "phone_link");
    EXPECT_EQ(events[2]["event"], "service-event");
    auto calls = app->main.all();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "unminimize");
    // cancel leaves the subscription alone
    bridge::cancel_signal().raise_all();
    EXPECT_EQ(service->subscriber_count(), 1u);
    // The only wait so far is the attention task's first one.
    ASSERT_TRUE(eventually([&] { return !listen_clock->all().empty(); }));
    EXPECT_EQ(listen_clock->all().front(), 300ms);
}

TEST_F(Listener, ReconnectsAfterFiveSecondsAndAtOnceOnALocaleChange) {
    start_listener();
    ASSERT_TRUE(eventually([&] { return service->subscriber_count() == 1; }));
    service->drop_subscribers();
    // After losing the connection the listener waits on the clock; it must not have subscribed
    // again before the release.
    ASSERT_TRUE(eventually([&] { return listen_clock->waiting() == 1; }));
    EXPECT_EQ(listen_clock->all().back(), 5000ms);
    EXPECT_EQ(subscribe_lines().size(), 1u);
    listen_clock->release();  // the 5 s have passed
    ASSERT_TRUE(eventually([&] { return subscribe_lines().size() == 2 && service->subscriber_count() == 1; }));

    // A locale change ends the subscription; the next one waits 5 s unless the locale changes again.
    bridge::set_ui_locale("ru");
    // The subscription has to be gone and the wait begun before the next change, or both changes
    // could be taken as one.
    ASSERT_TRUE(eventually([&] { return listen_clock->waiting() == 1 && service->subscriber_count() == 0; }));
    bridge::set_ui_locale("de");
    // The clock is not released here, so it is the second change that cuts the wait short. The new
    // line carries de; ru was replaced before it could be sent.
    ASSERT_TRUE(eventually([&] { return subscribe_lines().size() == 3; }));
    EXPECT_EQ(subscribe_lines().back(), R"({"id":0,"method":"subscribe","params":{"locale":"de"}})");
}

TEST_F(Listener, RetriesWhileTheServiceIsDown) {
    service->stop();
    start_listener();
    // A failed connection leads to the same kind of wait as a lost one, instead of ending the
    // listener.
    ASSERT_TRUE(eventually([&] { return listen_clock->waiting() == 1; }));
    // The service is started before the wait is released, so the next attempt finds it.
    ASSERT_TRUE(service->start());
    listen_clock->release();
    ASSERT_TRUE(eventually([&] { return service->subscriber_count() == 1; }));
    // An event that arrives shows that the late subscription works like one made at the first
    // attempt.
    service->push_event({{"event", "cleared"}});
    ASSERT_TRUE(eventually([&] { return app->emitted().size() == 1; }));
}

}  // namespace
