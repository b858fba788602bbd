#pragma once
// The application's hooks into the framework's lifecycle. Every hook runs on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/app_handle.hpp"

namespace tinkerly::desktop {

enum class WindowEventKind { close_requested, destroyed, focused, unfocused, moved, resized, theme_changed };

struct WindowEvent {
    WindowEventKind kind;
    // For close_requested: set by the hook to keep the window alive.
    bool close_prevented = false;
    void prevent_close() { close_prevented = true; }
};

enum class RunEventKind { ready, exit_requested, exit, other };

struct Hooks {
    // Once, when the event loop is ready and the main window exists.
    std::function<void(std::shared_ptr<AppHandle>)> setup;
    // Every event of every window.
    std::function<void(Window&, WindowEvent&)> window_event;
    // Every run event; `exit` comes at most once, after the loop stopped, before the process ends.
    std::function<void(AppHandle&, RunEventKind)> run_event;
    // In the running copy, when the program is started again (the second copy's arguments and folder).
    std::function<void(AppHandle&, std::vector<std::string>, std::string)> second_instance;
};

}  // namespace tinkerly::desktop
