#pragma once
// The framework on GTK 3 + WebKitGTK 4.1: the main-thread event loop, windows by label, the custom scheme
// that serves the embedded assets under the content-security policy, and the page IPC.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/app_handle.hpp"
#include "desktop/assets.hpp"
#include "desktop/hooks.hpp"
#include "desktop/invocation.hpp"
#include "desktop/single_instance.hpp"

namespace tinkerly::desktop {

struct MainWindowConfig {
    std::string label = "main";
    std::string page = "index.html";
    std::string title;
    int width = 800;
    int height = 600;
    int min_width = 0;
    int min_height = 0;
    bool transparent = false;
};

struct AppConfig {
    std::string identifier;
    std::string product_name;
    std::string version;
    MainWindowConfig main_window;
    std::shared_ptr<const AssetTable> assets;
    std::string content_security_policy;
};

// Answers whether it took the call; the framework refuses other names itself.
using CommandHandler = std::function<bool(Invocation)>;

class GtkApp;

// Call first, while the process has one thread. The web views paint on the processor, so neither GDK nor
// WebKit's DMA-BUF renderer is let load and probe the OpenGL driver, which took a fifth of the start-up and
// some megabytes. A value the user set is kept, and the programs we start get the environment without ours.
void prepare_gtk_process();

// Initialises GTK, creates the main window and wires every hook. `args` are the process's arguments.
std::expected<std::shared_ptr<GtkApp>, std::string> build_gtk_app(AppConfig config, CommandHandler handler,
                                                                   Hooks hooks, SingleInstance instance,
                                                                   std::vector<std::string> args);

// Runs the event loop on the calling (main) thread until exit; answers the exit code after the exit hook ran.
int run_gtk_app(GtkApp& app);

}  // namespace tinkerly::desktop
