#pragma once
// What the application wires in from the shell: the hooks, the tray host and the command bodies.
#include <memory>

#include "app/core/command.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/hooks.hpp"
#include "desktop/tray/tray.hpp"

namespace tinkerly::shell {

// The setup hook: fit and centre `main`, choose its backdrop, fill APP_HANDLE, start the service-event listener.
void setup_app(std::shared_ptr<desktop::AppHandle> app);

// The window-event hook: a close request of `main` hides it and emits "window-closed".
void on_window_event(desktop::Window& window, desktop::WindowEvent& event);

// Once at start, on the main thread, before the page can call set_tray.
void install_tray_host(std::shared_ptr<desktop::TrayHost> host);

// Adds set_tray, tray_promote, tray_decline, set_locale, restart, relaunch, window_effect, a11y_status,
// tray_host, a11y_open_privacy, open_file_history, open_time_machine, open_full_disk_access, helper_menu
// and stt_available.
void register_shell_commands(core::CommandBodies& bodies);

}  // namespace tinkerly::shell
