// The tray on Windows: Shell_NotifyIconW (version 4) over a hidden window per icon, icons made from our RGBA
// images, the menu through TrackPopupMenuEx. Win32 calls and conversions only.
#include "desktop/tray/win_tray.hpp"

#include <windowsx.h>
#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "desktop/tray/tray_text.hpp"
#include "platform/base/win32.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::desktop {
namespace {

// With the window handle this names the icon to the shell. One value serves all icons, since each
// has its own window.
constexpr UINT kIconUid = 1;

std::string last_error() { return platform::os_error_text(static_cast<int>(::GetLastError())); }

using IconPtr = platform::win::Owned<HICON, ::DestroyIcon>;
using BitmapPtr = platform::win::Owned<HBITMAP, ::DeleteObject>;
using MenuPtr = platform::win::Owned<HMENU, ::DestroyMenu>;
using WindowPtr = platform::win::Owned<HWND, ::DestroyWindow>;

// N comes from the array itself, so each field of the record sets its own limit: szTip 128,
// szInfoTitle 64, szInfo 256. fit_utf16 returns at most N - 1 units, which keeps the index of the
// closing zero inside the array.
template <std::size_t N>
void copy_fitted(wchar_t (&into)[N], const std::string& text) {
    const std::u16string fitted = fit_utf16(text, N);
    std::copy(fitted.begin(), fitted.end(), into);
    into[fitted.size()] = L'\0';
}

// A 32-bit icon: straight BGRA colour with its alpha, and an empty mask, since the alpha decides.
std::expected<IconPtr, std::string> make_icon(const RgbaImage& image) {
    // The copy loop below reads the pixels in fours and writes as many bytes as it reads, so their
    // number must match the bitmap exactly: 16x16 takes 1024. The product is formed in
    // std::size_t.
    if (image.width == 0 || image.height == 0 || image.width > 256 || image.height > 256 ||
        image.pixels.size() != std::size_t(image.width) * image.height * 4) {
        return std::unexpected("the tray image is not a " + std::to_string(image.width) + "x" +
                               std::to_string(image.height) + " RGBA image of at most 256x256");
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(image.width);
    info.bmiHeader.biHeight = -static_cast<LONG>(image.height);  // rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    BitmapPtr colour(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!colour || !bits) return std::unexpected(last_error());
    // Rows of 32-bit pixels need no padding, so one run over the bytes covers the whole bitmap.
    // Red and blue change places: RGBA 200, 40, 10, 255 is stored as 10, 40, 200, 255.
    auto* out = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        out[i + 0] = image.pixels[i + 2];
        out[i + 1] = image.pixels[i + 1];
        out[i + 2] = image.pixels[i + 0];
        out[i + 3] = image.pixels[i + 3];
    }
    ::GdiFlush();
    // Monochrome rows are padded to 16 bits.
    std::vector<std::uint8_t> zeros(std::size_t((image.width + 15) / 16) * 2 * image.height, 0);
    // A width of 16 gives 2 bytes a row, 17 gives 4.
    BitmapPtr mask(::CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, zeros.data()));
    if (!mask) return std::unexpected(last_error());
    ICONINFO parts{};
    parts.fIcon = TRUE;
    parts.hbmMask = mask.get();
    parts.hbmColor = colour.get();
    // CreateIconIndirect copies both bitmaps, so colour and mask can be freed on return while the
    // icon lives on.
    IconPtr icon(::CreateIconIndirect(&parts));
    if (!icon) return std::unexpected(last_error());
    return icon;
}

// Builds the native menu in item order, the item at index 0 with command id 1, which command()
// later maps back. A failure midway drops the partly filled menu with popup.
std::expected<MenuPtr, std::string> make_menu(const TrayMenu& menu) {
    MenuPtr popup(::CreatePopupMenu());
    if (!popup) return std::unexpected(last_error());
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const std::wstring text = platform::path_from_utf8(literal_menu_text(menu.items[i].text)).wstring();
        if (!::AppendMenuW(popup.get(), MF_STRING | MF_ENABLED, menu_command_id(i), text.c_str())) {
            return std::unexpected(last_error());
        }
    }
    return popup;
}

MouseButton button_of(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: return MouseButton::left;
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return MouseButton::right;
        case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return MouseButton::middle;
        default: return MouseButton::other;
    }
}

std::optional<TrayEventKind> kind_of(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: case WM_XBUTTONDOWN:
            return TrayEventKind::button_down;
        case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: case WM_XBUTTONUP: return TrayEventKind::button_up;
        case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK: case WM_XBUTTONDBLCLK:
            return TrayEventKind::double_click;
        case WM_MOUSEMOVE: return TrayEventKind::move;
        case NIN_POPUPOPEN: return TrayEventKind::enter;
        case NIN_POPUPCLOSE: return TrayEventKind::leave;
        default: return std::nullopt;
    }
}

// Registered once and kept, as the number is assigned at run time and can't be a case label. It is
// 0 if registration failed.
UINT taskbar_created() {
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

// One tray icon with its hidden window. image_ and options_ hold the last accepted state, from
// which add() can show the icon again after a shell restart; the window procedure leads shell
// messages to shell_event() and menu choices to command().
class WinTrayIcon final : public TrayIcon {
public:
    static std::expected<std::unique_ptr<WinTrayIcon>, std::string> create(TrayIconOptions options) {
        if (!register_class()) return std::unexpected(last_error());
        auto image = make_icon(options.image);
        if (!image) return std::unexpected(image.error());
        auto menu = make_menu(options.menu);
        if (!menu) return std::unexpected(menu.error());
        // Image and menu are made first because they read options, which is moved from here. From
        // this line on, an early return runs the destructor, which releases what exists by then.
        std::unique_ptr<WinTrayIcon> icon(new WinTrayIcon(std::move(options)));
        icon->image_ = std::move(*image);
        icon->menu_ = std::move(*menu);
        // The object's address travels as the creation parameter and is stored on WM_NCCREATE. The
        // window must exist before add(), whose record carries its handle.
        icon->window_.reset(::CreateWindowExW(WS_EX_TOOLWINDOW, kTrayWindowClass, L"Tinkerly", WS_POPUP, 0, 0, 0, 0,
                                              nullptr, nullptr, ::GetModuleHandleW(nullptr), icon.get()));
        if (!icon->window_) return std::unexpected(last_error());
        if (auto added = icon->add(); !added) return std::unexpected(added.error());
        return icon;
    }

    ~WinTrayIcon() override {
        NOTIFYICONDATAW data = record(0);
        ::Shell_NotifyIconW(NIM_DELETE, &data);
        // DestroyWindow sends further messages when window_ is released; with the pointer cleared
        // they go to DefWindowProcW instead of a half-destroyed object.
        if (window_) ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
    }

    std::string id() const override { return options_.id; }

    std::expected<void, std::string> set_image(const RgbaImage& image) override {
        auto made = make_icon(image);
        if (!made) return std::unexpected(made.error());
        NOTIFYICONDATAW data = record(NIF_ICON);
        data.hIcon = made->get();
        if (!::Shell_NotifyIconW(NIM_MODIFY, &data)) return std::unexpected(std::string("the tray icon could not be changed"));
        // Replaced only after the shell took the new icon: on failure image_ still matches what is
        // shown, and add() uses it after a shell restart.
        image_ = std::move(*made);
        return {};
    }

    std::expected<void, std::string> set_menu(const TrayMenu& menu) override {
        auto made = make_menu(menu);
        if (!made) return std::unexpected(made.error());
        // Both change together, since the native menu supplies the command ids and options_.menu
        // gives them their meaning. No shell call is needed: the menu is read from menu_ when it
        // opens.
        menu_ = std::move(*made);
        options_.menu = menu;
        return {};
    }

    std::expected<void, std::string> set_tooltip(const std::string& tooltip) override {
        NOTIFYICONDATAW data = record(NIF_TIP | NIF_SHOWTIP);
        copy_fitted(data.szTip, tooltip);
        if (!::Shell_NotifyIconW(NIM_MODIFY, &data)) return std::unexpected(std::string("the tray tooltip could not be changed"));
        // Kept only after success, so a refused text does not return with the next add().
        options_.tooltip = tooltip;
        return {};
    }

    std::expected<void, std::string> balloon(const std::string& title, const std::string& body) {
        NOTIFYICONDATAW data = record(NIF_INFO);
        copy_fitted(data.szInfoTitle, title);
        copy_fitted(data.szInfo, body);
        data.dwInfoFlags = NIIF_INFO;
        if (!::Shell_NotifyIconW(NIM_MODIFY, &data)) return std::unexpected(std::string("the notification could not be shown"));
        return {};
    }

    HWND window() const { return window_.get(); }

private:
    explicit WinTrayIcon(TrayIconOptions options) : options_(std::move(options)) {}

    static bool register_class() {
        static const bool registered = [] {
            WNDCLASSEXW window_class{};
            window_class.cbSize = sizeof window_class;
            window_class.lpfnWndProc = &WinTrayIcon::procedure;
            window_class.hInstance = ::GetModuleHandleW(nullptr);
            window_class.lpszClassName = kTrayWindowClass;
            return ::RegisterClassExW(&window_class) != 0;
        }();
        return registered;
    }

    NOTIFYICONDATAW record(UINT flags) const {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = window_.get();
        data.uID = kIconUid;
        data.uFlags = flags;
        return data;
    }

    // Also after the shell restarted, which forgets every icon.
    std::expected<void, std::string> add() {
        NOTIFYICONDATAW data = record(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
        data.uCallbackMessage = kTrayCallbackMessage;
        data.hIcon = image_.get();
        copy_fitted(data.szTip, options_.tooltip);
        if (!::Shell_NotifyIconW(NIM_ADD, &data)) return std::unexpected(std::string("the tray icon could not be added"));
        // The version must be set after each NIM_ADD; without it the shell would pack the
        // callback's parameters in the old way, and procedure() would read event and position from
        // the wrong places.
        data.uVersion = NOTIFYICON_VERSION_4;
        if (!::Shell_NotifyIconW(NIM_SETVERSION, &data)) {
            return std::unexpected(std::string("the tray does not take version 4 icons"));
        }
        return {};
    }

    void popup_menu(int x, int y) {
        // Without the foreground the menu would stay open after a click elsewhere.
        ::SetForegroundWindow(window_.get());
        ::TrackPopupMenuEx(menu_.get(), TPM_RIGHTBUTTON | (::GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : 0),
                           x, y, window_.get(), nullptr);
        ::PostMessageW(window_.get(), WM_NULL, 0, 0);
    }

    void shell_event(UINT event, int x, int y) {
        // With version 4 a right click or the menu key arrives as WM_CONTEXTMENU. A left click or
        // keyboard selection opens the menu only if the option is set; otherwise it falls through
        // and kind_of() drops it.
        if (event == WM_CONTEXTMENU || ((event == NIN_SELECT || event == NIN_KEYSELECT) && options_.menu_on_left_click)) {
            popup_menu(x, y);
            return;
        }
        if (auto kind = kind_of(event); kind && options_.on_icon) options_.on_icon(TrayIconEvent{*kind, button_of(event)});
    }

    void command(UINT id) {
        for (std::size_t i = 0; i < options_.menu.items.size(); ++i) {
            // An id without an item, such as 3 after the menu shrank to two items, is ignored.
            if (menu_command_id(i) == id) {
                // The handler may change the menu.
                const std::string item = options_.menu.items[i].id;
                if (options_.on_menu) options_.on_menu(item);
                return;
            }
        }
    }

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<WinTrayIcon*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self) {
            if (message == kTrayCallbackMessage) {
                // The signed macros matter for x and y: a monitor left of or above the main one
                // has negative coordinates.
                self->shell_event(LOWORD(lparam), GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam));
                return 0;
            }
            if (message == WM_COMMAND && HIWORD(wparam) == 0) {
                self->command(LOWORD(wparam));
                return 0;
            }
            // If registration failed the message number is 0, which is also WM_NULL, posted by
            // popup_menu(); the second test keeps that from being taken for a shell restart.
            if (message == taskbar_created() && message != 0) {
                (void)self->add();
                return 0;
            }
        }
        return ::DefWindowProcW(hwnd, message, wparam, lparam);
    }

    // Members are destroyed from the last up, so the window goes before the menu and the image.
    TrayIconOptions options_;
    IconPtr image_;
    MenuPtr menu_;
    WindowPtr window_;
};

class WinTrayHost final : public TrayHost {
public:
    TrayIcon* tray_by_id(std::string_view id) override { return icons_.find(id); }

    std::expected<TrayIcon*, std::string> build(TrayIconOptions options) override {
        auto icon = WinTrayIcon::create(std::move(options));
        if (!icon) return std::unexpected(icon.error());
        return icons_.keep(std::move(*icon));
    }

private:
    TrayIconsById icons_;
};

}  // namespace

std::shared_ptr<TrayHost> make_tray_host() { return std::make_shared<WinTrayHost>(); }

// The cast tells our icons from other TrayIcon classes and gives null instead of a wrong pointer.
HWND tray_window(const TrayIcon& icon) {
    const auto* ours = dynamic_cast<const WinTrayIcon*>(&icon);
    return ours ? ours->window() : nullptr;
}

std::expected<void, std::string> show_balloon(TrayIcon& icon, const std::string& title, const std::string& body) {
    auto* ours = dynamic_cast<WinTrayIcon*>(&icon);
    if (!ours) return std::unexpected(std::string("the icon is not a Windows tray icon"));
    return ours->balloon(title, body);
}

}  // namespace tinkerly::desktop
