/*
 * Connects the shell to the application: the start-up and window-event hooks, the process-wide
 * tray, and the table of command bodies keyed by name. Both hooks pass core::app_handle() to their
 * explicit-state versions, so setup and later window events work on the same holder.
 * install_tray_host has to run before set_tray can succeed, because that command reaches the tray
 * through process_tray().
 */
#include "app/shell/shell_commands.hpp"

#include <utility>

#include "app/bridge/attention.hpp"
#include "app/bridge/locale.hpp"
#include "app/bridge/service_events.hpp"
#include "app/core/app_handle_holder.hpp"
#include "app/core/bundle_path.hpp"
#include "app/shell/local_commands.hpp"
#include "app/shell/tray.hpp"
#include "app/shell/tray_promotion.hpp"
#include "app/shell/window_setup.hpp"
#include "desktop/runtime.hpp"
#include "platform/base/utf8.hpp"
#include "platform/process/process.hpp"


namespace tinkerly::shell {
namespace {

core::Answer set_tray_command(const core::CommandArgs& args, const core::CommandContext& context) {
    // Null until install_tray_host has run, so an early call gets an error answer.
    Tray* tray = process_tray();
    if (!tray) return std::unexpected(std::string("the desktop has no tray"));
    return tray->set_tray(context.app, args.text("state"), args.text("tooltip"), args.texts("labels"),
                          args.boolean("still"));
}

core::Answer set_locale(const core::CommandArgs& args, const core::CommandContext&) {
    bridge::set_ui_locale(args.text("locale"));
    return Json(nullptr);
}

// The framework releases the single-instance lock before it starts the new copy, so the new copy does not
// hand itself over to this one and quit.
core::Answer relaunch(const core::CommandArgs&, const core::CommandContext& context) {
    // restart() must not return: reaching std::unreachable() is undefined behaviour, so this
    // command has no answer to give.
    context.app->restart();
    std::unreachable();
}

core::Answer a11y_status(const core::CommandArgs&, const core::CommandContext&) {
    return a11y_status_object(platform::to_valid_utf8(platform::to_utf8(core::app_bundle_path())));
}

}  // namespace

void setup_app(std::shared_ptr<desktop::AppHandle> app) {
    setup_app_with(app, {window_effect_state(), core::app_handle(), [](std::shared_ptr<desktop::AppHandle> a) {
                             // The runtime reference is taken first because the next line moves
                             // `a` into the listener.
                             auto& runtime = a->runtime();
                             runtime.spawn(bridge::listen_service_events(std::move(a)));
                         }});
}

void on_window_event(desktop::Window& window, desktop::WindowEvent& event) {
    on_window_event_with(core::app_handle(), window, event);
}

void install_tray_host(std::shared_ptr<desktop::TrayHost> host) {
    TrayDeps deps = default_tray_deps();
    // The defaults leave the host and show_main_window empty. Both are filled before the install,
    // which moves the dependencies into the Tray and ignores a second call.
    deps.host = std::move(host);
    deps.show_main_window = [](desktop::AppHandle& app) { bridge::show_main_window(app); };
    install_process_tray(std::move(deps));
}

void register_shell_commands(core::CommandBodies& bodies) {
    bodies.insert_or_assign("set_tray", core::MainBody(set_tray_command));
    // A TaskBody because tray_promote is a coroutine: its registry search can pause for about
    // three seconds, which must not hold up the main thread.
    bodies.insert_or_assign("tray_promote", core::TaskBody(tray_promote));
    bodies.insert_or_assign("tray_decline", core::MainBody(tray_decline));
    bodies.insert_or_assign("set_locale", core::MainBody(set_locale));
    bodies.insert_or_assign("restart", core::MainBody(restart_computer));
    bodies.insert_or_assign("relaunch", core::MainBody(relaunch));
    bodies.insert_or_assign("window_effect", core::MainBody(window_effect));
    bodies.insert_or_assign("a11y_status", core::MainBody(a11y_status));
    bodies.insert_or_assign("tray_host", core::MainBody(answer_null));
    bodies.insert_or_assign("a11y_open_privacy", core::MainBody(answer_null));
    bodies.insert_or_assign("open_file_history", core::MainBody(open_file_history));
    bodies.insert_or_assign("open_time_machine", core::MainBody(open_time_machine));
    bodies.insert_or_assign("open_full_disk_access", core::MainBody(open_full_disk_access));
    bodies.insert_or_assign("helper_menu", core::MainBody(helper_menu));
    bodies.insert_or_assign("stt_available", core::MainBody(stt_available));
}

}  // namespace tinkerly::shell
