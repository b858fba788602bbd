/*
 * Ties quitting to a bounded, blocking round of forgetting, and a second start to showing the main
 * window of the copy already running.
 */
#include "app/bridge/exit_hooks.hpp"

#include "app/bridge/attention.hpp"
#include "app/bridge/forgetting.hpp"

namespace tinkerly::bridge {

void on_run_event(desktop::AppHandle& app, desktop::RunEventKind kind) {
    if (kind != desktop::RunEventKind::exit) return;
    forget_conversations_blocking(app.runtime(), exit_forget_bound);
}

void on_second_instance(desktop::AppHandle& app, std::vector<std::string>, std::string) { show_main_window(app); }

}  // namespace tinkerly::bridge
