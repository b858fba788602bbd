#pragma once
// The tray seam: one notification-area icon with an image, a tooltip and a menu. The GTK backends live in
// gtk_tray.cpp and indicator_tray.cpp, the Windows one in win_tray.cpp; tests use fake_tray.hpp. Every method
// runs on the main thread, and so do the handlers.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tinkerly::desktop {

// Straight (not premultiplied) RGBA, rows top to bottom, 4 bytes per pixel.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

struct TrayMenuItem {
    std::string id;
    std::string text;
};

// Enabled items without accelerators, in order.
struct TrayMenu {
    std::vector<TrayMenuItem> items;
};

enum class MouseButton { left, right, middle, other };
enum class TrayEventKind { button_down, button_up, double_click, enter, move, leave };

struct TrayIconEvent {
    TrayEventKind kind = TrayEventKind::move;
    MouseButton button = MouseButton::other;
};

struct TrayIconOptions {
    std::string id;
    RgbaImage image;
    std::string tooltip;
    TrayMenu menu;
    bool menu_on_left_click = true;
    // Where the tray opens the menu on a left click and reports no click (an app indicator), choosing this item
    // stands for the click: on_icon gets a left-button release instead of on_menu getting the id.
    std::string click_item_id;
    std::function<void(const std::string& item_id)> on_menu;
    std::function<void(const TrayIconEvent&)> on_icon;
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual std::string id() const = 0;
    virtual std::expected<void, std::string> set_image(const RgbaImage& image) = 0;
    virtual std::expected<void, std::string> set_menu(const TrayMenu& menu) = 0;
    virtual std::expected<void, std::string> set_tooltip(const std::string& tooltip) = 0;
};

class TrayHost {
public:
    virtual ~TrayHost() = default;
    // nullptr when no icon with that id was built.
    virtual TrayIcon* tray_by_id(std::string_view id) = 0;
    // Builds and shows an icon; the host owns it until the process ends.
    virtual std::expected<TrayIcon*, std::string> build(TrayIconOptions options) = 0;
};

// The icons a backend's host has built, by id; each is kept until the process ends.
class TrayIconsById {
public:
    TrayIcon* find(std::string_view id) const {
        auto it = icons_.find(id);
        return it == icons_.end() ? nullptr : it->second.get();
    }
    // Keeps the icon under its id, in place of one built before under the same id.
    TrayIcon* keep(std::unique_ptr<TrayIcon> icon) {
        TrayIcon* raw = icon.get();
        icons_[raw->id()] = std::move(icon);
        return raw;
    }

private:
    std::map<std::string, std::unique_ptr<TrayIcon>, std::less<>> icons_;
};

enum class TrayKind { status_icon, indicator };

// A tray that embeds icons gets a status icon, which reports clicks; an app indicator only where the desktop's
// tray shows nothing else. With neither, a status icon waits for a tray to appear.
constexpr TrayKind choose_tray_kind(bool embedding_tray, bool indicator_host) {
    return !embedding_tray && indicator_host ? TrayKind::indicator : TrayKind::status_icon;
}

// The system's host, defined once per backend: GTK (GtkStatusIcon, or an app indicator as choose_tray_kind says
// when an icon is built; only in the full build, after GTK is initialised) or Win32 (win_tray.cpp). Main thread.
std::shared_ptr<TrayHost> make_tray_host();

}  // namespace tinkerly::desktop
