#pragma once
// The framework's windows on Win32: a top-level window by label, its geometry, visibility, focus, attention,
// top-most state, DWM backdrop and theme, and the styles an option set asks for. Win32 calls and type
// conversions only; what a window does on close or on focus is the hook's decision.
#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "desktop/app_handle.hpp"
#include "desktop/hooks.hpp"

namespace tinkerly::desktop {

struct Win32Styles {
    DWORD style = 0;
    DWORD ex_style = 0;
};

// A decorated window is an overlapped window; the overlay banner is a layered, click-through, top-most tool
// window that never takes the activation.
Win32Styles window_styles(const WindowOptions& options);

class Win32Window final : public Window {
public:
    using Events = std::function<void(Win32Window&, WindowEvent&)>;

    // Creates the window hidden, with the inner size the options ask for; the user cannot make it smaller than
    // `min_inner` (zero: no limit). `events` hears every window event.
    static std::expected<std::unique_ptr<Win32Window>, std::string> create(const WindowOptions& options, Events events,
                                                                           PhysicalSize min_inner = {});
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    std::string label() const override { return label_; }
    void show() override;
    void hide() override;
    void close() override;
    void unminimize() override;
    void set_focus() override;
    bool is_visible() const override;
    bool is_focused() const override;
    bool is_minimized() const override;
    void request_user_attention() override;
    void set_always_on_top(bool on) override;
    void set_opaque_background(Colour colour) override;
    std::expected<PhysicalSize, std::string> inner_size() const override;
    std::expected<PhysicalSize, std::string> outer_size() const override;
    std::expected<void, std::string> set_inner_size(PhysicalSize size) override;
    std::expected<void, std::string> set_outer_position(PhysicalPosition position) override;
    bool apply_mica() override;
    bool apply_acrylic() override;
    std::optional<Monitor> current_monitor() const override;
    Theme theme() const override;
    void start_dragging() override;
    void toggle_maximize() override;
    std::string title() const override;
    void set_theme(Theme theme) override;

    HWND hwnd() const { return hwnd_; }

private:
    Win32Window(std::string label, bool activates, Events events, PhysicalSize min_inner)
        : label_(std::move(label)), activates_(activates), events_(std::move(events)), min_inner_(min_inner) {}
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void notify(WindowEventKind kind);
    bool set_backdrop(int type);

    std::string label_;
    bool activates_;
    Events events_;
    PhysicalSize min_inner_;
    HWND hwnd_ = nullptr;
    HBRUSH background_ = nullptr;
};

}  // namespace tinkerly::desktop
