#pragma once
// What the application tells the framework when it builds it: identity, the main window, the page assets with
// their content-security policy, and the handler of the page's commands.
#include <functional>
#include <memory>
#include <string>

#include "desktop/assets.hpp"
#include "desktop/invocation.hpp"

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

}  // namespace tinkerly::desktop
