#pragma once
// Building and running the framework. Each window backend defines these once (desktop/gtk/ on Linux); CMake
// builds exactly one of them.
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "desktop/app_config.hpp"
#include "desktop/hooks.hpp"
#include "desktop/single_instance.hpp"

namespace tinkerly::desktop {

class PageHost;

// Call first, while the process has one thread: settles the process environment the backend needs.
void prepare_process();

// Initialises the window system, creates the main window and wires every hook. `args` are the process's
// arguments.
std::expected<std::shared_ptr<PageHost>, std::string> build_app(AppConfig config, CommandHandler handler, Hooks hooks,
                                                                SingleInstance instance, std::vector<std::string> args);

// Runs the event loop on the calling (main) thread until exit; answers the exit code after the exit hook ran.
int run_app(PageHost& app);

}  // namespace tinkerly::desktop
