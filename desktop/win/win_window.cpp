// Win32 calls only: window creation with its styles, the window procedure that turns messages into window
// events, geometry, visibility, attention and the DWM attributes.
#include "desktop/win/win_window.hpp"

#include <dwmapi.h>

#include "platform/base/win32.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::desktop {
namespace {

constexpr const wchar_t* kClass = L"TinkerlyWindow";
// Not in every SDK's headers yet.
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr DWORD kSystemBackdropType = 38;
constexpr int kBackdropMica = 2;
constexpr int kBackdropAcrylic = 3;

std::string last_error() { return platform::os_error_text(int(GetLastError())); }

}  // namespace

Win32Styles window_styles(const WindowOptions& options) {
    Win32Styles styles;
    styles.style = options.decorations ? WS_OVERLAPPEDWINDOW : WS_POPUP;
    if (options.click_through) styles.ex_style |= WS_EX_LAYERED | WS_EX_TRANSPARENT;
    if (options.always_on_top) styles.ex_style |= WS_EX_TOPMOST;
    if (!options.focusable) styles.ex_style |= WS_EX_NOACTIVATE;
    if (options.skip_taskbar) styles.ex_style |= WS_EX_TOOLWINDOW;
    return styles;
}

std::expected<std::unique_ptr<Win32Window>, std::string> Win32Window::create(const WindowOptions& options,
                                                                             Events events, PhysicalSize min_inner) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = procedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = kClass;
    if (!RegisterClassExW(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return std::unexpected(last_error());

    const Win32Styles styles = window_styles(options);
    RECT frame{0, 0, LONG(options.size.width), LONG(options.size.height)};
    AdjustWindowRectEx(&frame, styles.style, FALSE, styles.ex_style);
    const int x = options.position ? int(options.position->x) : CW_USEDEFAULT;
    const int y = options.position ? int(options.position->y) : CW_USEDEFAULT;
    std::unique_ptr<Win32Window> window(new Win32Window(options.label, options.focusable, std::move(events), min_inner));
    HWND hwnd = CreateWindowExW(styles.ex_style, kClass, platform::win::widen(options.title).c_str(), styles.style, x, y,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                                window.get());
    if (!hwnd) return std::unexpected(last_error());
    // A layered window shows nothing until it has its attributes.
    if (styles.ex_style & WS_EX_LAYERED) SetLayeredWindowAttributes(hwnd, 0, 255, LWA_ALPHA);
    return window;
}

Win32Window::~Win32Window() {
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (background_) DeleteObject(background_);
}

LRESULT CALLBACK Win32Window::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* window = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        window->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return window ? window->handle(message, wparam, lparam) : DefWindowProcW(hwnd, message, wparam, lparam);
}

void Win32Window::notify(WindowEventKind kind) {
    WindowEvent event{kind};
    if (events_) events_(*this, event);
}

LRESULT Win32Window::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CLOSE: {
            WindowEvent event{WindowEventKind::close_requested};
            if (events_) events_(*this, event);
            if (!event.close_prevented) DestroyWindow(hwnd_);
            return 0;
        }
        case WM_DESTROY: {
            HWND gone = hwnd_;
            hwnd_ = nullptr;
            SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
            notify(WindowEventKind::destroyed);
            return 0;
        }
        case WM_SETFOCUS: {
            FLASHWINFO stop{sizeof stop, hwnd_, FLASHW_STOP, 0, 0};
            FlashWindowEx(&stop);
            notify(WindowEventKind::focused);
            break;
        }
        case WM_KILLFOCUS:
            notify(WindowEventKind::unfocused);
            break;
        case WM_GETMINMAXINFO:
            if (min_inner_.width > 0 || min_inner_.height > 0) {
                RECT frame{0, 0, LONG(min_inner_.width), LONG(min_inner_.height)};
                AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                                   DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
                auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
                limits->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
                return 0;
            }
            break;
        case WM_MOUSEACTIVATE:
            if (!activates_) return MA_NOACTIVATE;
            break;
        case WM_ERASEBKGND:
            if (background_) {
                RECT area;
                GetClientRect(hwnd_, &area);
                FillRect(reinterpret_cast<HDC>(wparam), &area, background_);
                return 1;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wparam, lparam);
}

void Win32Window::show() {
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    ShowWindow(hwnd_, activates_ ? SW_SHOW : SW_SHOWNOACTIVATE);
}
void Win32Window::hide() { ShowWindow(hwnd_, SW_HIDE); }
void Win32Window::close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }
void Win32Window::unminimize() {
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
}
void Win32Window::set_focus() {
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
}
bool Win32Window::is_visible() const { return hwnd_ && IsWindowVisible(hwnd_); }
bool Win32Window::is_focused() const { return hwnd_ && GetForegroundWindow() == hwnd_; }
bool Win32Window::is_minimized() const { return hwnd_ && IsIconic(hwnd_); }

void Win32Window::request_user_attention() {
    FLASHWINFO flash{sizeof flash, hwnd_, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    FlashWindowEx(&flash);
}

void Win32Window::set_always_on_top(bool on) {
    SetWindowPos(hwnd_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32Window::set_opaque_background(Colour c) {
    if (background_) DeleteObject(background_);
    background_ = CreateSolidBrush(RGB(c.red, c.green, c.blue));
    InvalidateRect(hwnd_, nullptr, TRUE);
}

std::expected<PhysicalSize, std::string> Win32Window::inner_size() const {
    RECT area;
    if (!GetClientRect(hwnd_, &area)) return std::unexpected(last_error());
    return PhysicalSize{area.right - area.left, area.bottom - area.top};
}

std::expected<PhysicalSize, std::string> Win32Window::outer_size() const {
    RECT frame;
    if (!GetWindowRect(hwnd_, &frame)) return std::unexpected(last_error());
    return PhysicalSize{frame.right - frame.left, frame.bottom - frame.top};
}

std::expected<void, std::string> Win32Window::set_inner_size(PhysicalSize size) {
    if (size.width <= 0 || size.height <= 0) return std::unexpected(std::string("invalid window size"));
    RECT frame{0, 0, LONG(size.width), LONG(size.height)};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
    if (!SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
        return std::unexpected(last_error());
    return {};
}

std::expected<void, std::string> Win32Window::set_outer_position(PhysicalPosition p) {
    if (!SetWindowPos(hwnd_, nullptr, int(p.x), int(p.y), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
        return std::unexpected(last_error());
    return {};
}

bool Win32Window::set_backdrop(int type) {
    return SUCCEEDED(DwmSetWindowAttribute(hwnd_, kSystemBackdropType, &type, sizeof type));
}
bool Win32Window::apply_mica() { return set_backdrop(kBackdropMica); }
bool Win32Window::apply_acrylic() { return set_backdrop(kBackdropAcrylic); }

std::optional<Monitor> Win32Window::current_monitor() const {
    HMONITOR monitor = MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
    const RECT& work = info.rcWork;
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return Monitor{{work.left, work.top}, {work.right - work.left, work.bottom - work.top}, dpi / 96.0};
}

Theme Win32Window::theme() const {
    DWORD light = 1;
    DWORD size = sizeof light;
    RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                 L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    return light ? Theme::light : Theme::dark;
}

void Win32Window::start_dragging() {
    ReleaseCapture();
    SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void Win32Window::toggle_maximize() { ShowWindow(hwnd_, IsZoomed(hwnd_) ? SW_RESTORE : SW_MAXIMIZE); }

std::string Win32Window::title() const {
    std::wstring text(std::size_t(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(hwnd_, text.data(), int(text.size()))));
    return platform::win::narrow(text);
}

void Win32Window::set_theme(Theme theme) {
    BOOL dark = theme == Theme::dark;
    DwmSetWindowAttribute(hwnd_, kUseImmersiveDarkMode, &dark, sizeof dark);
}

}  // namespace tinkerly::desktop
