/*
 * Fills the table of command bodies that answer the page's commands, keyed by command name. A
 * typical body copies its arguments into a JSON object and hands it to relay, which awaits one
 * service call and turns the outcome into the answer. The two repair commands call the service
 * directly, because they must look after the automation session and the main window between the
 * outcome and the answer. Cancelling works beside all this: it raises a signal shared by the calls
 * in flight. The lookup of the bundle folder for the helper commands lives here too.
 */
#include "app/bridge/commands.hpp"

#include <filesystem>
#include <unistd.h>

#include "app/bridge/a11y_port.hpp"
#include "app/bridge/attention.hpp"
#include "app/bridge/forgetting.hpp"
#include "app/bridge/service_call.hpp"
#include "desktop/runtime.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::bridge {
namespace {

using core::Answer;
using core::CommandArgs;
using core::CommandContext;

// The failure text becomes the command's error unchanged. The outcome is moved from, so callers
// that still need it must use it first.
Answer to_answer(CallOutcome outcome) {
    if (outcome) return Answer(std::move(*outcome));
    return std::unexpected(std::move(outcome.error()));
}

// Everything is taken by value so that the coroutine owns it while suspended. With a null channel,
// progress replies are read and dropped.
asio::awaitable<Answer> relay(std::string method, Json params, desktop::ChannelPtr channel = nullptr) {
    co_return to_answer(co_await call_service(std::move(method), std::move(params), std::move(channel)));
}

// An absent text goes out as an explicit null, so the key is present in the request either way.
Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Ends the automation session (its lock may be held by a running op, so on the blocking pool) and lets the
// main window turn back to the user.
asio::awaitable<void> after_repair(const CommandContext& ctx, const CallOutcome& outcome) {
    // Without an app there is neither a blocking pool nor a window, so the session is not ended
    // here either.
    if (!ctx.app) co_return;
    // Must come first: the flags that decide about the window exist only once the session has
    // ended.
    auto flags = co_await end_a11y_session(ctx.app->runtime().blocking_pool());
    // attend_after_run takes its own copy of the outcome, which leaves the caller's intact for
    // to_answer.
    co_await attend_after_run(ctx.app, flags.overlay_shown, flags.needs_auth_seen, outcome, service_env().clock);
}

// The session is ended and the window attended to before the page gets its answer, also when the
// call failed or was cancelled.
asio::awaitable<Answer> run(CommandArgs args, CommandContext ctx) {
    Json params = args.json("params");
    // Parameters that are not an object are passed on as they are: nothing is recorded and no `ui`
    // key is added.
    if (params.is_object()) {
        if (auto it = params.find("conversation_id"); it != params.end() && it->is_string()) {
            // Recorded before the call, so the id is there to be forgotten even if the call fails
            // or the program quits meanwhile. Repeats of one id collapse in the set.
            record_conversation(it->get<std::string>());
        }
        // Overwrites a `ui` value the page may have sent.
        params["ui"] = true;
    }
    // The service's name for this method is "fix", not "run".
    auto outcome = co_await call_service("fix", std::move(params), args.channel("onProgress"));
    co_await after_repair(ctx, outcome);
    co_return to_answer(std::move(outcome));
}

asio::awaitable<Answer> rollback(CommandArgs args, CommandContext ctx) {
    Json params = Json::object();
    params["run_id"] = args.text("runId");
    params["ui"] = true;
    params["language"] = text_or_null(args.optional_text("language"));
    // Progress has no channel to go to here, so such replies are dropped.
    auto outcome = co_await call_service("rollback", std::move(params), nullptr);
    // After a rollback only the session's two flags decide about the window.
    co_await after_repair(ctx, CallOutcome(Json(nullptr)));
    // The page still gets the real outcome; the null above was meant for the window decision
    // alone.
    co_return to_answer(std::move(outcome));
}

// Each running call waits on this signal beside its reading loop and then fails with "cancelled".
// The answer here does not wait for those calls to end.
Answer cancel(const CommandArgs&, const CommandContext&) {
    cancel_signal().raise_all();
    return Json(nullptr);
}

// The forget calls run one after another and their failures are ignored, so the page gets null
// even when the service refused.
asio::awaitable<Answer> forget_chats(CommandArgs, CommandContext) {
    co_await forget_conversations();
    co_return Json(nullptr);
}

asio::awaitable<Answer> status(CommandArgs, CommandContext) { co_return co_await relay("status", Json::object()); }
asio::awaitable<Answer> first_scan(CommandArgs, CommandContext) {
    co_return co_await relay("first_scan", Json::object());
}
// The service method behind this command is "report"; report_problem and link_report are separate
// methods.
asio::awaitable<Answer> history(CommandArgs, CommandContext) { co_return co_await relay("report", Json::object()); }
asio::awaitable<Answer> watch_stop(CommandArgs, CommandContext) {
    co_return co_await relay("watch_stop", Json::object());
}

asio::awaitable<Answer> dismiss(CommandArgs args, CommandContext) {
    Json params = Json::object();
    params["category"] = args.text("category");
    params["root_cause"] = args.text("rootCause");
    // One command covers both directions with the same parameters: `again` true sends "undismiss",
    // false sends "dismiss".
    co_return co_await relay(args.boolean("again") ? "undismiss" : "dismiss", std::move(params));
}

asio::awaitable<Answer> phone_check(CommandArgs, CommandContext) {
    co_return co_await relay("phone_check", Json::object());
}
asio::awaitable<Answer> link_report(CommandArgs args, CommandContext) {
    // The page's value is itself the parameters, not wrapped under a key, so call_service adds the
    // locale straight into it when it is an object.
    co_return co_await relay("link_report", args.json("report"));
}

asio::awaitable<Answer> recover_points(CommandArgs args, CommandContext) {
    Json params = Json::object();
    params["folder"] = text_or_null(args.optional_text("folder"));
    co_return co_await relay("recover_points", std::move(params));
}
asio::awaitable<Answer> recover_search(CommandArgs args, CommandContext) {
    Json params = Json::object();
    params["query"] = args.text("query");
    // Here an absent folder leaves the key out, whereas recover_points sends null for it.
    if (auto folder = args.optional_text("folder")) params["folder"] = *folder;
    co_return co_await relay("recover_search", std::move(params));
}
asio::awaitable<Answer> recover_preview(CommandArgs args, CommandContext) {
    Json params = Json::object();
    params["id"] = args.text("id");
    co_return co_await relay("recover_preview", std::move(params));
}
asio::awaitable<Answer> recover_restore(CommandArgs args, CommandContext) {
    Json params = Json::object();
    params["id"] = args.text("id");
    // Unlike the repair commands, a restore reports progress but does not end the automation
    // session or touch the window.
    co_return co_await relay("recover_restore", std::move(params), args.channel("onProgress"));
}
asio::awaitable<Answer> recover_missing(CommandArgs args, CommandContext) {
    Json params = Json::object();
    params["folder"] = text_or_null(args.optional_text("folder"));
    params["source"] = args.text("source");
    params["when"] = text_or_null(args.optional_text("when"));
    co_return co_await relay("recover_missing", std::move(params));
}

// Answered locally with null; the service is not contacted.
asio::awaitable<Answer> helper_needed(CommandArgs, CommandContext) { co_return Json(nullptr); }

asio::awaitable<Answer> helper_setup(CommandArgs args) {
    (void)args.text("prompt");
    // The lookup merely selects the error text: a missing bundle or an OS error is reported ahead
    // of the general refusal below.
    auto dir = helper_bundle_dir();
    if (!dir) co_return std::unexpected(dir.error());
    // The job would need the program's expected digest, which this build does not have: nothing is started.
    co_return std::unexpected(std::string("this build has no helper to set up"));
}
// Installing and uninstalling share one body and so give the same answers.
asio::awaitable<Answer> helper_install(CommandArgs args, CommandContext) { co_return co_await helper_setup(args); }
asio::awaitable<Answer> helper_uninstall(CommandArgs args, CommandContext) { co_return co_await helper_setup(args); }

asio::awaitable<Answer> sign_in(CommandArgs args, CommandContext) {
    Json params = Json::object();
    params["lang"] = args.text("lang");
    co_return co_await relay("sign_in", std::move(params));
}
asio::awaitable<Answer> sign_in_poll(CommandArgs args, CommandContext) {
    Json params = Json::object();
    params["flow"] = args.text("flow");
    co_return co_await relay("sign_in_poll", std::move(params));
}
asio::awaitable<Answer> sign_out(CommandArgs, CommandContext) { co_return co_await relay("sign_out", Json::object()); }
asio::awaitable<Answer> delete_account(CommandArgs, CommandContext) {
    co_return co_await relay("delete_account", Json::object());
}

asio::awaitable<Answer> prefs(CommandArgs args, CommandContext) {
    Json params = Json::object();
    // Without `set` the parameters stay an empty object, to which call_service may still add the
    // locale.
    if (auto set = args.optional_json("set")) params["set"] = std::move(*set);
    co_return co_await relay("prefs", std::move(params));
}
asio::awaitable<Answer> chat_event(CommandArgs args, CommandContext) {
    Json params = Json::object();
    params["conversation_id"] = args.text("conversationId");
    params["action"] = args.text("action");
    params["label"] = text_or_null(args.optional_text("label"));
    // The service knows this event under the method name "telemetry".
    co_return co_await relay("telemetry", std::move(params));
}
asio::awaitable<Answer> report_problem(CommandArgs args, CommandContext) {
    Json params = Json::object();
    params["run_ids"] = args.texts("runIds");
    params["conversation_id"] = text_or_null(args.optional_text("conversationId"));
    params["messages"] = args.texts("messages");
    params["comment"] = args.text("comment");
    // The flag is only forwarded: the service is called whether it is true or false.
    params["send"] = args.boolean("send");
    co_return co_await relay("report_problem", std::move(params));
}

}  // namespace

// Works on the path text alone, without touching the disk. For example "/opt/app/bin/tool" gives
// the folder "/opt/app/bin" and the result "/opt/app".
std::expected<std::filesystem::path, std::string> helper_bundle_dir(const std::filesystem::path& executable) {
    // Two levels above the executable; a root's parent is the root itself, which counts as missing.
    auto folder = executable.parent_path();
    // A bare name such as "tool" has an empty parent and ends here.
    if (folder.empty() || folder == executable) return std::unexpected(std::string("no app bundle"));
    auto bundle = folder.parent_path();
    // "bin/tool" ends here with an empty second parent, and "/tool" because the parent of "/" is
    // "/" again.
    if (bundle.empty() || bundle == folder) return std::unexpected(std::string("no app bundle"));
    return bundle;
}

std::expected<std::filesystem::path, std::string> helper_bundle_dir() {
    auto exe = platform::current_executable();
    if (!exe) return std::unexpected(exe.error());
    return helper_bundle_dir(*exe);
}

// Coroutines are wrapped as TaskBody and plain functions as MainBody. The keys are the command
// names, which can differ from the service's method names used in the bodies.
void register_bridge_commands(core::CommandBodies& bodies) {
    bodies["run"] = core::TaskBody(run);
    bodies["rollback"] = core::TaskBody(rollback);
    bodies["cancel"] = core::MainBody(cancel);
    bodies["forget_chats"] = core::TaskBody(forget_chats);
    bodies["status"] = core::TaskBody(status);
    bodies["first_scan"] = core::TaskBody(first_scan);
    bodies["history"] = core::TaskBody(history);
    bodies["dismiss"] = core::TaskBody(dismiss);
    bodies["watch_stop"] = core::TaskBody(watch_stop);
    bodies["phone_check"] = core::TaskBody(phone_check);
    bodies["link_report"] = core::TaskBody(link_report);
    bodies["recover_points"] = core::TaskBody(recover_points);
    bodies["recover_search"] = core::TaskBody(recover_search);
    bodies["recover_preview"] = core::TaskBody(recover_preview);
    bodies["recover_restore"] = core::TaskBody(recover_restore);
    bodies["recover_missing"] = core::TaskBody(recover_missing);
    bodies["helper_needed"] = core::TaskBody(helper_needed);
    bodies["helper_install"] = core::TaskBody(helper_install);
    bodies["helper_uninstall"] = core::TaskBody(helper_uninstall);
    bodies["sign_in"] = core::TaskBody(sign_in);
    bodies["sign_in_poll"] = core::TaskBody(sign_in_poll);
    bodies["sign_out"] = core::TaskBody(sign_out);
    bodies["delete_account"] = core::TaskBody(delete_account);
    bodies["prefs"] = core::TaskBody(prefs);
    bodies["chat_event"] = core::TaskBody(chat_event);
    bodies["report_problem"] = core::TaskBody(report_problem);
}

}  // namespace tinkerly::bridge
