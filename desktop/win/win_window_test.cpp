// The Win32 windows and loop as Wine runs them: geometry, visibility, the styles read back from the window,
// close handed to the hook, and the loop's wake-up from another thread.
#include "desktop/win/win_window.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "desktop/win/win_loop.hpp"

namespace tinkerly::desktop {
namespace {

WindowOptions main_options() {
    WindowOptions options;
    options.label = "main";
    options.title = "Tinkerly ü";
    options.size = {480, 320};
    options.position = PhysicalPosition{40, 50};
    return options;
}

WindowOptions overlay_options() {
    WindowOptions options;
    options.label = "overlay";
    options.size = {480, 64};
    options.decorations = false;
    options.focusable = false;
    options.click_through = true;
    options.always_on_top = true;
    options.skip_taskbar = true;
    return options;
}

TEST(Win32Window, GeometryVisibilityAndTitle) {
    auto window = Win32Window::create(main_options(), nullptr);
    ASSERT_TRUE(window) << window.error();
    Win32Window& w = **window;
    EXPECT_EQ(w.title(), "Tinkerly ü");
    EXPECT_EQ(w.inner_size()->width, 480);
    EXPECT_EQ(w.inner_size()->height, 320);
    EXPECT_GT(w.outer_size()->width, 480) << "the frame is outside the client area";

    ASSERT_TRUE(w.set_inner_size({640, 400}));
    EXPECT_EQ(w.inner_size()->width, 640);
    EXPECT_EQ(w.inner_size()->height, 400);
    EXPECT_FALSE(w.set_inner_size({0, 400}));
    ASSERT_TRUE(w.set_outer_position({100, 120}));
    RECT frame;
    GetWindowRect(w.hwnd(), &frame);
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.top, 120);
    auto limited = Win32Window::create(main_options(), nullptr, {400, 300});
    ASSERT_TRUE(limited);
    ASSERT_TRUE((*limited)->set_inner_size({200, 100}));
    EXPECT_EQ((*limited)->inner_size()->width, 400) << "no smaller than its minimum";
    EXPECT_EQ((*limited)->inner_size()->height, 300);

    auto monitor = w.current_monitor();
    ASSERT_TRUE(monitor);
    EXPECT_GT(monitor->work_area_size.width, 0);
    EXPECT_GT(monitor->scale_factor, 0.0);

    EXPECT_FALSE(w.is_visible()) << "created hidden";
    w.show();
    EXPECT_TRUE(w.is_visible());
    w.hide();
    EXPECT_FALSE(w.is_visible());
    w.show();
    EXPECT_TRUE(w.is_visible());
}

TEST(Win32Window, OverlayStylesReadBackFromTheWindow) {
    struct Case {
        WindowOptions options;
        LONG_PTR present_ex;
        LONG_PTR absent_ex;
        LONG_PTR present_style;
        LONG_PTR absent_style;
    };
    const LONG_PTR overlay_ex = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
    const Case cases[] = {
        {overlay_options(), overlay_ex, 0, WS_POPUP, WS_CAPTION},
        {main_options(), 0, overlay_ex, WS_CAPTION | WS_THICKFRAME, WS_POPUP},
    };
    for (const auto& c : cases) {
        auto window = Win32Window::create(c.options, nullptr);
        ASSERT_TRUE(window) << window.error();
        HWND hwnd = (*window)->hwnd();
        (*window)->show();
        const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        EXPECT_EQ(ex & c.present_ex, c.present_ex) << c.options.label;
        EXPECT_EQ(ex & c.absent_ex, 0) << c.options.label;
        EXPECT_EQ(style & c.present_style, c.present_style) << c.options.label;
        EXPECT_EQ(style & c.absent_style, 0) << c.options.label;
        EXPECT_EQ((*window)->inner_size()->height, c.options.size.height) << c.options.label;
    }
    // The banner shown never took the activation from what had it.
    auto main = Win32Window::create(main_options(), nullptr);
    auto overlay = Win32Window::create(overlay_options(), nullptr);
    (*main)->show();
    (*main)->set_focus();
    (*overlay)->show();
    EXPECT_NE(GetForegroundWindow(), (*overlay)->hwnd());
    // Top-most toggled off and on, as the attention sequence does.
    (*main)->set_always_on_top(true);
    EXPECT_TRUE(GetWindowLongPtrW((*main)->hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    (*main)->set_always_on_top(false);
    EXPECT_FALSE(GetWindowLongPtrW((*main)->hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST(Win32Window, CloseGoesToTheHookWhichMayKeepTheWindowHidden) {
    std::vector<WindowEventKind> seen;
    bool keep = true;
    auto window = Win32Window::create(main_options(), [&](Win32Window& w, WindowEvent& event) {
        seen.push_back(event.kind);
        if (event.kind == WindowEventKind::close_requested && keep) {
            event.prevent_close();
            w.hide();
        }
    });
    ASSERT_TRUE(window);
    HWND hwnd = (*window)->hwnd();
    (*window)->show();
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE((*window)->is_visible());

    keep = false;
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE((*window)->is_visible());
    std::erase_if(seen, [](WindowEventKind k) { return k != WindowEventKind::close_requested && k != WindowEventKind::destroyed; });
    EXPECT_EQ(seen, (std::vector<WindowEventKind>{WindowEventKind::close_requested, WindowEventKind::close_requested,
                                                  WindowEventKind::destroyed}));
}

TEST(Win32Loop, WakesFromAnotherThreadRunJobsOnTheMainThread) {
    const DWORD main_thread = GetCurrentThreadId();
    std::mutex mutex;
    std::vector<int> jobs;
    std::vector<int> ran;
    bool off_thread = false;
    constexpr int kJobs = 200;
    std::unique_ptr<Win32Loop> loop;
    auto created = Win32Loop::create([&] {
        std::vector<int> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(jobs);
        }
        if (GetCurrentThreadId() != main_thread) off_thread = true;
        ran.insert(ran.end(), batch.begin(), batch.end());
        if (ran.size() == kJobs) loop->quit();
    });
    ASSERT_TRUE(created) << created.error();
    loop = std::move(*created);
    // A bound on the wait: the loop ends after ten seconds whatever happened.
    UINT_PTR guard = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); });
    std::thread poster([&] {
        for (int i = 0; i < kJobs; ++i) {
            {
                std::lock_guard lock(mutex);
                jobs.push_back(i);
            }
            loop->wake();
        }
    });
    loop->run();
    poster.join();
    KillTimer(nullptr, guard);
    ASSERT_EQ(ran.size(), std::size_t(kJobs));
    for (int i = 0; i < kJobs; ++i) EXPECT_EQ(ran[std::size_t(i)], i);
    EXPECT_FALSE(off_thread);
}

// An event set from another thread reaches its callback on the main thread, once per setting that the
// callback reset; and while a handle stays signalled the loop's own messages still get through.
TEST(Win32Loop, WatchedHandleRunsItsCallbackAndCannotStarveMessages) {
    const DWORD main_thread = GetCurrentThreadId();
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    HANDLE taken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(taken, nullptr);
    std::unique_ptr<Win32Loop> loop;
    bool woke = false;
    auto created = Win32Loop::create([&] {
        woke = true;
        loop->quit();
    });
    ASSERT_TRUE(created) << created.error();
    loop = std::move(*created);
    constexpr int kSignals = 5;
    int calls = 0;
    bool off_thread = false;
    loop->watch(event, [&] {
        if (GetCurrentThreadId() != main_thread) off_thread = true;
        if (++calls < kSignals) ResetEvent(event);
        SetEvent(taken);
        // From the last call on the event stays set; the wake below must still end the loop.
        if (calls == kSignals) loop->wake();
    });
    UINT_PTR guard = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); });
    std::thread setter([&] {
        for (int i = 0; i < kSignals; ++i) {
            SetEvent(event);
            if (WaitForSingleObject(taken, 10000) != WAIT_OBJECT_0) return;
        }
    });
    loop->run();
    setter.join();
    KillTimer(nullptr, guard);
    EXPECT_TRUE(woke);
    EXPECT_GE(calls, kSignals);
    EXPECT_FALSE(off_thread);
    CloseHandle(taken);
    CloseHandle(event);
}

}  // namespace
}  // namespace tinkerly::desktop
