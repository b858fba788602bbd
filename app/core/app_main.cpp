#include "app/core/app_main.hpp"

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/bridge/commands.hpp"
#include "app/bridge/exit_hooks.hpp"
#include "app/core/app_config.hpp"
#include "app/core/bundle_path.hpp"
#include "app/core/dispatcher.hpp"
#include "app/core/probe.hpp"
#include "app/core/standard_output.hpp"
#include "app/report/save_report.hpp"
#include "app/session/app_session.hpp"
#include "app/session/session_port.hpp"
#include "app/shell/shell_commands.hpp"
#include "app/speech/speech_commands.hpp"
#include "app/update/update_commands.hpp"
#include "desktop/app.hpp"
#include "desktop/page_host.hpp"
#include "desktop/tray/tray.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::core {
namespace {

// Flushes before aborting, since abort() need not write out buffered output.
[[noreturn]] void fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

int run_probe() {
    const std::string line = a11y_status_line(app_bundle_path());
    use_binary_standard_output();
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0) {
        fatal("failed printing to stdout: " + std::string(std::strerror(errno)));
    }
    return 0;
}

// The configuration is built on its own thread with a large stack, as generated tables can be deep.
desktop::AppConfig build_config_on_large_stack() {
    // Lives on the caller's stack and is shared with the thread without a lock. That works because
    // the caller reads it only after pthread_join.
    struct Slot {
        std::optional<desktop::AppConfig> config;
        std::string error;
    } slot;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 8 * 1024 * 1024 is 8388608 bytes, set explicitly so the size does not depend on the
    // process's stack limit.
    pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
    pthread_t thread;
    int rc = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
            auto* s = static_cast<Slot*>(data);
            // An exception leaving a thread's start function would terminate the process, so its
            // text is carried back through the slot instead.
            try {
                s->config = build_app_config();
            } catch (const std::exception& e) {
                s->error = e.what();
            }
            return nullptr;
        },
        &slot);
    pthread_attr_destroy(&attributes);
    // pthread_create returns its error number and does not set errno, hence strerror(rc).
    if (rc != 0) fatal("unable to create thread with 8MiB stack: " + std::string(std::strerror(rc)));
    pthread_join(thread, nullptr);
    if (!slot.config) fatal("the application context failed during creation: " + slot.error);
    return std::move(*slot.config);
}

// Collects the bodies of all modules in one map, keyed by command name, for the dispatcher to own.
CommandBodies all_command_bodies() {
    CommandBodies bodies;
    bridge::register_bridge_commands(bodies);
    shell::register_shell_commands(bodies);
    report::register_report_commands(bodies);
    session::register_session_commands(bodies);
    update::register_update_commands(bodies);
    speech::register_speech_commands(bodies);
    return bodies;
}

}  // namespace

int app_main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    std::vector<std::string_view> views(args.begin(), args.end());
    if (wants_a11y_status(views)) return run_probe();
    desktop::prepare_process();

    std::error_code error;
    auto cwd = std::filesystem::current_path(error);
    auto instance =
        desktop::SingleInstance::acquire(kIdentifier, {args, error ? std::string() : platform::to_utf8(cwd)});
    if (!instance) fatal("error while running tinkerly application: " + instance.error());
    if (instance->role() == desktop::SingleInstance::Role::secondary) return 0;

    desktop::AppConfig config = build_config_on_large_stack();
    session::install_app_session_port();
    // Built once, before the loop starts, and shared by every call for the life of the process.
    static const Dispatcher dispatcher(all_command_bodies());
    desktop::Hooks hooks{
        .setup = shell::setup_app,
        .window_event = shell::on_window_event,
        .run_event = bridge::on_run_event,
        .second_instance = bridge::on_second_instance,
    };
    auto app = desktop::build_app(
        std::move(config), [](desktop::Invocation call) { return dispatcher.dispatch_command(std::move(call)); },
        std::move(hooks), std::move(*instance), args);
    if (!app) fatal("error while running tinkerly application: " + app.error());
    auto tray = desktop::make_tray_host();
    (*app)->set_tray_host(tray);
    shell::install_tray_host(std::move(tray));
    int code = desktop::run_app(**app);
    std::fflush(nullptr);
    // Worker threads may still be inside tasks; the process ends here without running static destructors.
    std::_Exit(code);
}

}  // namespace tinkerly::core
