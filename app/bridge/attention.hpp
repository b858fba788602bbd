#pragma once
// Turning the main window back to the user after a repair, and the plain "show it" used by the tray and by a
// second start.
#include <asio.hpp>
#include <expected>
#include <memory>
#include <string>

#include "app/bridge/clock.hpp"
#include "desktop/app_handle.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::bridge {

// The main window as seen from a runtime thread: queries wait for the main thread's answer, requests are
// posted there in order and not awaited (a failed request is dropped).
class MainWindowOps {
public:
    virtual ~MainWindowOps() = default;
    virtual asio::awaitable<bool> exists() = 0;
    virtual asio::awaitable<std::expected<bool, std::string>> is_focused() = 0;
    virtual asio::awaitable<std::expected<bool, std::string>> is_minimized() = 0;
    virtual void unminimize() = 0;
    virtual void show() = 0;
    virtual void set_focus() = 0;
    virtual void set_always_on_top(bool on) = 0;
    virtual void request_user_attention() = 0;
};

// The window labelled "main" of `app`, reached through post_to_main_thread.
std::shared_ptr<MainWindowOps> main_window_ops(std::shared_ptr<desktop::AppHandle> app);

// Main thread. Unminimize, show, set focus on the window `main`; nothing when it does not exist.
void show_main_window(desktop::AppHandle& app);

// Any runtime thread. Decides after `run`/`rollback` whether the main window is flagged, raised or left alone.
// `outcome` is the service call's answer (or its failure text). The waits of the detached attention task
// use `clock` (real time when null).
asio::awaitable<void> attend_after_run(std::shared_ptr<desktop::AppHandle> app, bool overlay_shown,
                                       bool needs_auth_seen, std::expected<Json, std::string> outcome,
                                       std::shared_ptr<Clock> clock = nullptr);
asio::awaitable<void> attend_after_run(std::shared_ptr<MainWindowOps> window, bool overlay_shown,
                                       bool needs_auth_seen, std::expected<Json, std::string> outcome,
                                       std::shared_ptr<Clock> clock);

// Restores the main window when it is not already focused and in front, and starts the attention task
// (always on top until focused, at most about a minute) detached on the awaiting coroutine's executor.
asio::awaitable<void> bring_main_forward(std::shared_ptr<desktop::AppHandle> app,
                                         std::shared_ptr<Clock> clock = nullptr);
asio::awaitable<void> bring_main_forward(std::shared_ptr<MainWindowOps> window, std::shared_ptr<Clock> clock);

// The detached task itself (exposed for tests).
asio::awaitable<void> attention_task(std::shared_ptr<MainWindowOps> window, bool was_minimized,
                                     std::shared_ptr<Clock> clock);

}  // namespace tinkerly::bridge
