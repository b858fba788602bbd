#pragma once
// What the application's own code may ask of the desktop framework. The window backends live in desktop/gtk/
// and desktop/win/; tests use their own fakes. Window methods run on the main thread only (post there first).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/json.hpp"

namespace tinkerly::desktop {

class Runtime;

struct PhysicalPosition {
    std::int64_t x = 0;
    std::int64_t y = 0;
};
struct PhysicalSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};
struct Monitor {
    PhysicalPosition work_area_position;
    PhysicalSize work_area_size;
    double scale_factor = 1.0;
};

enum class Theme { light, dark };

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// One top-level window with its web view. All methods: main thread only.
class Window {
public:
    virtual ~Window() = default;
    virtual std::string label() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void close() = 0;
    virtual void unminimize() = 0;
    virtual void set_focus() = 0;
    virtual bool is_visible() const = 0;
    virtual bool is_focused() const = 0;
    virtual bool is_minimized() const = 0;
    // Asks the window manager to draw the user's attention to the window without raising it.
    virtual void request_user_attention() = 0;
    // Asks the window manager to keep the window above other windows, or to stop doing so.
    virtual void set_always_on_top(bool on) = 0;
    // For a window created transparent: paints `colour` under the page from now on, so nothing of the
    // desktop (or, without a compositor, black) shows where the page has not painted yet.
    virtual void set_opaque_background(Colour colour) = 0;
    // Geometry in physical pixels; the inner size is the client area without the frame.
    virtual std::expected<PhysicalSize, std::string> inner_size() const = 0;
    virtual std::expected<PhysicalSize, std::string> outer_size() const = 0;
    virtual std::expected<void, std::string> set_inner_size(PhysicalSize size) = 0;
    virtual std::expected<void, std::string> set_outer_position(PhysicalPosition position) = 0;
    // The backdrop effects of the platform; false where the platform has none (always on Linux).
    virtual bool apply_mica() = 0;
    virtual bool apply_acrylic() = 0;
    virtual std::optional<Monitor> current_monitor() const = 0;
    virtual Theme theme() const = 0;
    virtual void start_dragging() = 0;
    // The page's own window controls; nothing happens where a window cannot do them.
    virtual void toggle_maximize() {}
    virtual std::string title() const { return {}; }
    // The theme the page asks for, for the window's own parts (its frame and the platform's controls).
    virtual void set_theme(Theme) {}
};

// A window created on demand (the overlay banner).
struct WindowOptions {
    std::string label;
    std::string page;  // path of an embedded asset, e.g. "overlay.html"
    std::string title;
    PhysicalSize size{480, 64};
    std::optional<PhysicalPosition> position;
    bool transparent = false;
    bool decorations = true;
    bool focusable = true;
    bool click_through = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    std::string initialization_script;  // runs before the page's own scripts
};

class AppHandle {
public:
    virtual ~AppHandle() = default;

    // Any thread. Runs `job` later on the main thread; never waits. Fails once the event loop has ended.
    virtual std::expected<void, std::string> post_to_main_thread(std::function<void()> job) = 0;

    // Any thread. Sends an event with its JSON payload to every page listening for it.
    virtual void emit(std::string_view event, const Json& payload) = 0;

    // Main thread only. nullptr when no window has that label.
    virtual Window* window(std::string_view label) = 0;
    virtual std::expected<Window*, std::string> create_window(const WindowOptions& options) = 0;

    // The application data folder (created on demand by its users, not here).
    virtual std::expected<std::filesystem::path, std::string> app_data_dir() const = 0;

    virtual Runtime& runtime() = 0;

    // Ends the event loop; the exit event runs first.
    virtual void request_exit(int code) = 0;
    // Starts the executable again with the same arguments and ends this process with code 0 at once.
    [[noreturn]] virtual void restart() = 0;
};

}  // namespace tinkerly::desktop
