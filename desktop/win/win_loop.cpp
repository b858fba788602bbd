// Win32 calls only: the message-only window that carries wake-ups to the main thread, and the loop itself.
#include "desktop/win/win_loop.hpp"

#include "platform/process/process.hpp"

namespace tinkerly::desktop {
namespace {

constexpr UINT kWake = WM_APP + 1;
constexpr const wchar_t* kClass = L"TinkerlyLoop";

}  // namespace

std::expected<std::unique_ptr<Win32Loop>, std::string> Win32Loop::create(std::function<void()> on_wake) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = procedure;
    type.hInstance = instance;
    type.lpszClassName = kClass;
    if (!RegisterClassExW(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return std::unexpected(platform::os_error_text(int(GetLastError())));
    std::unique_ptr<Win32Loop> loop(new Win32Loop(std::move(on_wake)));
    loop->hwnd_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, loop.get());
    if (!loop->hwnd_) return std::unexpected(platform::os_error_text(int(GetLastError())));
    return loop;
}

Win32Loop::~Win32Loop() {
    if (hwnd_) DestroyWindow(hwnd_);
}

bool Win32Loop::wake() { return PostMessageW(hwnd_, kWake, 0, 0) != 0; }

void Win32Loop::watch(HANDLE handle, std::function<void()> on_signalled) {
    watched_ = handle;
    on_signalled_ = std::move(on_signalled);
}

void Win32Loop::run() {
    for (;;) {
        // Messages first on every turn, so a handle that stays signalled cannot starve the windows.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const DWORD count = watched_ ? 1 : 0;
        const DWORD woke = MsgWaitForMultipleObjectsEx(count, &watched_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (count == 1 && woke == WAIT_OBJECT_0) {
            on_signalled_();
        } else if (woke == WAIT_FAILED) {
            // A handle that cannot be waited on is dropped; the windows keep their loop.
            watched_ = nullptr;
        }
    }
}

void Win32Loop::quit() { PostQuitMessage(0); }

LRESULT CALLBACK Win32Loop::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* loop = reinterpret_cast<Win32Loop*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == kWake && loop) {
        loop->on_wake_();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace tinkerly::desktop
