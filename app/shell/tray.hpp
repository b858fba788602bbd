#pragma once
// The tray icon `main`: its look (fine, look-here, fixing with a three-frame animation), tooltip and menu,
// kept current by set_tray, and what its menu items and a left click do.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/command.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/tray/tray.hpp"

namespace tinkerly::shell {

using SleepFor = std::function<void(std::chrono::milliseconds)>;

// The animation thread: takes the next frame of the cycle 1, 2, 1, 0, parks while the flag is false, sleeps
// 300 ms, posts the frame, and repeats. It lives for the process; destroying it (tests only) stops it.
class TrayAnimator {
public:
    using PostFrame = std::function<void(int frame)>;
    TrayAnimator(const std::atomic<bool>& animating, PostFrame post, SleepFor sleep);
    ~TrayAnimator();
    TrayAnimator(const TrayAnimator&) = delete;
    TrayAnimator& operator=(const TrayAnimator&) = delete;

    // Wakes the thread; a wake-up while it is not parked makes its next park return at once.
    void unpark();

private:
    void loop();
    void park();

    const std::atomic<bool>& animating_;
    PostFrame post_;
    SleepFor sleep_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool token_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

struct TrayDeps {
    std::shared_ptr<desktop::TrayHost> host;
    // SystemUsesLightTheme from the registry (nothing when it cannot be read).
    std::function<std::optional<std::uint32_t>()> light_theme_value;
    SleepFor sleep;  // the animation's 300 ms waits
    std::function<void(std::shared_ptr<desktop::AppHandle>)> start_repromotion;
    std::function<void(desktop::AppHandle&)> show_main_window;
};

// The application's defaults for everything but the host and show_main_window.
TrayDeps default_tray_deps();

class Tray {
public:
    explicit Tray(TrayDeps deps);
    ~Tray();

    // The set_tray command. `labels` holds exactly three texts (checked by the command layer).
    core::Answer set_tray(const std::shared_ptr<desktop::AppHandle>& app, const std::string& state,
                          const std::string& tooltip, const std::vector<std::string>& labels, bool still);

    std::expected<desktop::RgbaImage, std::string> tray_icon_image(desktop::AppHandle& app,
                                                                   const std::string& state, int frame);
    desktop::TrayIcon* main_tray();
    void tray_animation_tick(desktop::AppHandle& app, int frame);
    void on_tray_menu_event(desktop::AppHandle& app, const std::string& item_id);
    void on_tray_icon_event(desktop::AppHandle& app, const desktop::TrayIconEvent& event);

    bool animating() const { return animating_.load(std::memory_order_relaxed); }
    bool animator_started() const;

private:
    void spawn_tray_animation(const std::shared_ptr<desktop::AppHandle>& app);

    TrayDeps deps_;
    std::atomic<bool> animating_{false};
    mutable std::mutex animator_mutex_;
    std::unique_ptr<TrayAnimator> animator_;  // TRAY_ANIMATOR: set once
};

// The process-wide tray, installed once at start (the first install wins); nullptr until then. It is never
// destroyed, since its animation thread lives for the process. Tests build their own Tray instead.
void install_process_tray(TrayDeps deps);
Tray* process_tray();

}  // namespace tinkerly::shell
