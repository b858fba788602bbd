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

// Main thread. Unminimize, show, set focus on the window `main`; nothing when it does not exist.
void show_main_window(desktop::AppHandle& app);

// Any runtime thread. Decides after `run`/`rollback` whether the main window is flagged, raised or left alone.
// `outcome` is the service call's answer (or its failure text). The waits of the detached attention task
// use `clock` (real time when null).
asio::awaitable<void> attend_after_run(std::shared_ptr<desktop::AppHandle> app, bool overlay_shown,
                                       bool needs_auth_seen, std::expected<Json, std::string> outcome,
                                       std::shared_ptr<Clock> clock = nullptr);

// Restores the main window when it is not already focused and in front, and starts the attention task
// (always on top until focused, at most about a minute) detached on the runtime.
asio::awaitable<void> bring_main_forward(std::shared_ptr<desktop::AppHandle> app,
                                         std::shared_ptr<Clock> clock = nullptr);

}  // namespace tinkerly::bridge
