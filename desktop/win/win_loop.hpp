#pragma once
// The Win32 message loop of the main thread, and its wake-up for the framework's job queue: a message-only
// window that any thread may post to. Win32 calls only; the queue itself is the page host's.
#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace tinkerly::desktop {

class Win32Loop {
public:
    // On the main thread. `on_wake` runs on it, once per wake() that reached the loop.
    static std::expected<std::unique_ptr<Win32Loop>, std::string> create(std::function<void()> on_wake);
    ~Win32Loop();
    Win32Loop(const Win32Loop&) = delete;
    Win32Loop& operator=(const Win32Loop&) = delete;

    // Any thread; never waits. False when the loop's window has gone.
    bool wake();
    // Main thread: run() also waits on `handle` and calls `on_signalled` on the main thread while it is
    // signalled, so the callee must reset it. One handle; a later call replaces it.
    void watch(HANDLE handle, std::function<void()> on_signalled);
    // Dispatches messages (and the watched handle) until quit() (or WM_QUIT from elsewhere).
    void run();
    // Main thread.
    void quit();

private:
    explicit Win32Loop(std::function<void()> on_wake) : on_wake_(std::move(on_wake)) {}
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

    std::function<void()> on_wake_;
    HWND hwnd_ = nullptr;
    HANDLE watched_ = nullptr;
    std::function<void()> on_signalled_;
};

}  // namespace tinkerly::desktop
