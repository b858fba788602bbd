#include "app/bridge/exit_hooks.hpp"

#include "app/bridge/attention.hpp"
#include "app/bridge/forgetting.hpp"

namespace tinkerly::bridge {

// At most this long is spent telling the service to forget at quit; a service that hangs would otherwise keep
// the process (with its frozen windows) alive for ever, since nothing can cancel while the main thread waits.
constexpr std::chrono::seconds exit_forget_bound{5};

void on_run_event(desktop::AppHandle& app, desktop::RunEventKind kind) {
    if (kind != desktop::RunEventKind::exit) return;
    forget_conversations_blocking(app.runtime(), exit_forget_bound);
}

void on_second_instance(desktop::AppHandle& app, std::vector<std::string>, std::string) { show_main_window(app); }

}  // namespace tinkerly::bridge
