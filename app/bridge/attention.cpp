/*
 * Decides after a run whether the main window is flagged, raised or left alone, and carries that
 * out from a runtime thread. attend_after_run makes the choice, bring_main_forward restores the
 * window, and a detached attention_task then holds it on top until it has focus or the checks run
 * out. Window access goes through MainWindowOps, whose implementation here posts small jobs to the
 * main thread and brings answers back over a channel. show_main_window is the exception: it
 * touches the window directly.
 */
#include "app/bridge/attention.hpp"

#include <asio/experimental/concurrent_channel.hpp>

#include "app/bridge/use_tuple.hpp"

namespace tinkerly::bridge {
namespace {

using namespace std::chrono_literals;
// With the 250 ms wait after each check, 240 checks come to 60 seconds.
constexpr int max_focus_checks = 240;

using Answer = std::expected<bool, std::string>;
using AnswerChannel = asio::experimental::concurrent_channel<void(asio::error_code, Answer)>;

// Holds the app handle, not a window pointer. Each job looks up "main" again on the main thread,
// so a window that closes between two calls is noticed rather than used.
class AppWindowOps : public MainWindowOps {
public:
    explicit AppWindowOps(std::shared_ptr<desktop::AppHandle> app) : app_(std::move(app)) {}

    // The job's own answer is always true, so only the error side matters: no window, a failed
    // post or a broken wait all count as not existing.
    asio::awaitable<bool> exists() override {
        auto answer = co_await query([](desktop::Window&) { return true; });
        co_return answer.has_value();
    }
    asio::awaitable<Answer> is_focused() override {
        co_return co_await query([](desktop::Window& w) { return w.is_focused(); });
    }
    asio::awaitable<Answer> is_minimized() override {
        co_return co_await query([](desktop::Window& w) { return w.is_minimized(); });
    }
    void unminimize() override { request([](desktop::Window& w) { w.unminimize(); }); }
    void show() override { request([](desktop::Window& w) { w.show(); }); }
    void set_focus() override { request([](desktop::Window& w) { w.set_focus(); }); }
    void set_always_on_top(bool on) override { request([on](desktop::Window& w) { w.set_always_on_top(on); }); }
    void request_user_attention() override { request([](desktop::Window& w) { w.request_user_attention(); }); }

private:
    // Fire and forget. The job owns copies of the handle and of fn because the caller may be long
    // gone when the main thread gets to it.
    template <class Fn>
    void request(Fn fn) {
        auto app = app_;
        (void)app_->post_to_main_thread([app, fn] {
            if (auto* w = app->window("main")) fn(*w);
        });
    }

    // Posts fn to the main thread and suspends the caller until its answer is back. The channel
    // has room for one value, so an answer sent before the receive below has started is kept, and
    // the job shares ownership of the channel in case the caller leaves first.
    template <class Fn>
    asio::awaitable<Answer> query(Fn fn) {
        auto executor = co_await asio::this_coro::executor;
        auto channel = std::make_shared<AnswerChannel>(executor, 1);
        auto app = app_;
        auto posted = app_->post_to_main_thread([app, fn, channel, executor] {
            auto* w = app->window("main");
            // A missing window is an error, not false, so callers can tell "not focused" from "no
            // window".
            Answer answer = w ? Answer(fn(*w)) : Answer(std::unexpected(std::string("no main window")));
            // Hand the answer over on the runtime, so the waiting task never resumes on the main thread.
            asio::post(executor, [channel, answer = std::move(answer)]() mutable {
                channel->try_send(asio::error_code{}, std::move(answer));
            });
        });
        // Must come before the receive: when the post failed nobody will send, and the wait would
        // not end by itself.
        if (!posted) co_return std::unexpected(posted.error());
        auto [ec, answer] = co_await channel->async_receive(use_tuple);
        if (ec) co_return std::unexpected(ec.message());
        co_return answer;
    }

    std::shared_ptr<desktop::AppHandle> app_;
};

std::shared_ptr<Clock> or_steady(std::shared_ptr<Clock> clock) { return clock ? clock : steady_clock(); }

// True only when the outcome is an object whose needs_user is itself an object. A failed call, a
// missing key or {"needs_user": true} gives false.
bool asks_the_user(const std::expected<Json, std::string>& outcome) {
    if (!outcome || !outcome->is_object()) return false;
    auto it = outcome->find("needs_user");
    return it != outcome->end() && it->is_object();
}

}  // namespace

std::shared_ptr<MainWindowOps> main_window_ops(std::shared_ptr<desktop::AppHandle> app) {
    return std::make_shared<AppWindowOps>(std::move(app));
}

void show_main_window(desktop::AppHandle& app) {
    auto* w = app.window("main");
    if (!w) return;
    w->unminimize();
    w->show();
    w->set_focus();
}

asio::awaitable<void> attend_after_run(std::shared_ptr<desktop::AppHandle> app, bool overlay_shown,
                                       bool needs_auth_seen, std::expected<Json, std::string> outcome,
                                       std::shared_ptr<Clock> clock) {
    if (!app) co_return;
    co_await attend_after_run(main_window_ops(std::move(app)), overlay_shown, needs_auth_seen, std::move(outcome),
                              std::move(clock));
}

asio::awaitable<void> attend_after_run(std::shared_ptr<MainWindowOps> window, bool overlay_shown,
                                       bool needs_auth_seen, std::expected<Json, std::string> outcome,
                                       std::shared_ptr<Clock> clock) {
    // Tested first, so it wins over overlay_shown: with both set the window is only flagged.
    if (needs_auth_seen) {
        // Windows showed its own credential prompt: flag the window, never raise it over the prompt.
        bool exists = co_await window->exists();
        if (exists) window->request_user_attention();
        co_return;
    }
    bool raise = overlay_shown || asks_the_user(outcome);
    if (!raise) co_return;
    co_await bring_main_forward(std::move(window), std::move(clock));
}

asio::awaitable<void> bring_main_forward(std::shared_ptr<desktop::AppHandle> app, std::shared_ptr<Clock> clock) {
    if (!app) co_return;
    co_await bring_main_forward(main_window_ops(std::move(app)), std::move(clock));
}

asio::awaitable<void> bring_main_forward(std::shared_ptr<MainWindowOps> window, std::shared_ptr<Clock> clock) {
    bool exists = co_await window->exists();
    if (!exists) co_return;
    auto focused = co_await window->is_focused();
    if (focused && *focused) {
        // A window can report focus while minimized, so focus alone is not enough to leave it. If
        // this query fails, the focused window is left as it is.
        auto minimized = co_await window->is_minimized();
        if (!minimized || !*minimized) co_return;
    }
    // Has to be read before unminimize, which would make the answer false. A failed query counts
    // as not minimized and merely skips the first wait of the attention task.
    auto minimized = co_await window->is_minimized();
    bool was_minimized = minimized && *minimized;
    window->unminimize();
    window->show();
    auto executor = co_await asio::this_coro::executor;
    // Detached, so the caller does not wait up to a minute for focus. The task holds its own
    // shared pointers to the window and the clock.
    asio::co_spawn(executor, attention_task(window, was_minimized, or_steady(clock)), asio::detached);
}

asio::awaitable<void> attention_task(std::shared_ptr<MainWindowOps> window, bool was_minimized,
                                     std::shared_ptr<Clock> clock) {
    clock = or_steady(std::move(clock));
    // Only a window that was just restored gets this extra wait before the focus request.
    if (was_minimized) {
        co_await clock->sleep(350ms);
    }
    window->set_always_on_top(true);
    window->set_focus();
    co_await clock->sleep(300ms);
    auto focused_after_wait = co_await window->is_focused();
    // Flags only on a definite "not focused"; a failed query does not flag.
    if (focused_after_wait && !*focused_after_wait) window->request_user_attention();
    for (int checks = 0;;) {
        ++checks;
        auto focused = co_await window->is_focused();
        // An error ends the loop just as focus does, since a window that cannot be asked is not
        // worth holding on top.
        if (!focused || *focused) break;
        co_await clock->sleep(250ms);
        // Tested after the sleep, so the last check is also followed by its full wait.
        if (checks >= max_focus_checks) break;
    }
    // Every break leads here, so on-top mode is switched off after success, error and timeout
    // alike.
    window->set_always_on_top(false);
}

}  // namespace tinkerly::bridge
