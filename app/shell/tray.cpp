/*
 * Shows the tray icon and keeps it current. set_tray picks an image for the state, then updates
 * the existing icon or builds it on the first call. For a moving "fixing" state it also sets
 * animating_ and wakes the TrayAnimator thread, which never touches the icon itself: it posts
 * frame numbers to the main thread, where tray_animation_tick draws them. animating_ is the state
 * both sides share, and the animator is created on first need and then kept, parked while nothing
 * moves.
 */
#include "app/shell/tray.hpp"

#include <array>
#include <system_error>

#include "app/shell/registry.hpp"
#include "app/shell/tray_icons.hpp"
#include "app/shell/tray_promotion.hpp"

namespace tinkerly::shell {
namespace {

// set_tray draws frame 0 itself, so the cycle starts at 1 and the icon shows 0, 1, 2, 1, 0, 1 and
// so on: a swing back and forth without a jump from 2 to 0.
constexpr std::array<int, 4> kFrameCycle{1, 2, 1, 0};
constexpr auto kFrameInterval = std::chrono::milliseconds(300);
constexpr const char* kTrayId = "main";

std::optional<double> main_window_scale(desktop::AppHandle& app) {
    desktop::Window* window = app.window("main");
    if (!window) return std::nullopt;
    auto monitor = window->current_monitor();
    if (!monitor) return std::nullopt;
    return monitor->scale_factor;
}

}  // namespace

TrayAnimator::TrayAnimator(const std::atomic<bool>& animating, PostFrame post, SleepFor sleep)
    : animating_(animating), post_(std::move(post)), sleep_(std::move(sleep)) {
    // Started in the body, when the other members are ready, because loop() uses them at once.
    thread_ = std::thread([this] { loop(); });
}

TrayAnimator::~TrayAnimator() {
    // Set before unpark(), so that a parked thread wakes, sees the flag and leaves. A thread that
    // is sleeping finishes that wait first, so the join can take up to one frame interval.
    stopping_ = true;
    unpark();
    if (thread_.joinable()) thread_.join();
}

void TrayAnimator::unpark() {
    {
        std::lock_guard lock(mutex_);
        token_ = true;
    }
    wake_.notify_one();
}

void TrayAnimator::park() {
    std::unique_lock lock(mutex_);
    // The predicate covers both spurious wake-ups and an unpark() that came before this wait: the
    // token is then already true and the wait ends at once. Several unparks before one park count
    // as one.
    wake_.wait(lock, [this] { return token_; });
    token_ = false;
}

void TrayAnimator::loop() {
    std::size_t position = 0;
    while (!stopping_) {
        // Chosen before parking, so an animation that was paused resumes with the frame that was
        // due next, not from the start of the cycle.
        const int frame = kFrameCycle[position];
        position = (position + 1) % kFrameCycle.size();
        while (!animating_.load(std::memory_order_relaxed) && !stopping_) park();
        // Checked again after parking and after sleeping, so that no frame is posted once the
        // destructor has begun.
        if (stopping_) break;
        sleep_(kFrameInterval);
        if (stopping_) break;
        post_(frame);
    }
}

TrayDeps default_tray_deps() {
    TrayDeps deps;
    deps.light_theme_value = [] {
        return reg_query_dword("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                               "SystemUsesLightTheme");
    };
    deps.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    deps.start_repromotion = [](std::shared_ptr<desktop::AppHandle> app) { start_tray_repromotion(std::move(app)); };
    return deps;
}

Tray::Tray(TrayDeps deps) : deps_(std::move(deps)) {}

Tray::~Tray() {
    // The animator's posted frames call back into this object; stop the thread first.
    std::lock_guard lock(animator_mutex_);
    animator_.reset();
}

bool Tray::animator_started() const {
    std::lock_guard lock(animator_mutex_);
    return animator_ != nullptr;
}

desktop::TrayIcon* Tray::main_tray() { return deps_.host ? deps_.host->tray_by_id(kTrayId) : nullptr; }

std::expected<desktop::RgbaImage, std::string> Tray::tray_icon_image(desktop::AppHandle& app,
                                                                     const std::string& state, int frame) {
    std::optional<std::uint32_t> light = deps_.light_theme_value ? deps_.light_theme_value() : std::nullopt;
    // A theme value that cannot be read is an empty optional, which is not equal to 1, so it
    // counts as not light. Theme and scale are read anew for each image, so a change shows with
    // the next frame. A scale of 1.25, for example, selects the 20-pixel image.
    const std::string key = tray_icon_key(state, frame, main_window_scale(app), light == 1u);
    return decode_png(find_tray_icon(key).png);
}

void Tray::spawn_tray_animation(const std::shared_ptr<desktop::AppHandle>& app) {
    std::lock_guard lock(animator_mutex_);
    if (!animator_) {
        // Weak, so that neither the long-lived animator nor a queued frame keeps the application
        // alive; frames for a closed application are dropped.
        std::weak_ptr<desktop::AppHandle> weak = app;
        auto post = [this, weak](int frame) {
            auto handle = weak.lock();
            if (!handle) return;
            // A failure means the event loop is gone; the frame is dropped.
            (void)handle->post_to_main_thread([this, weak, frame] {
                if (auto h = weak.lock()) tray_animation_tick(*h, frame);
            });
        };
        try {
            // If the thread cannot start, animator_ stays null and the next "fixing" call tries
            // again.
            animator_ = std::make_unique<TrayAnimator>(animating_, std::move(post), deps_.sleep);
        } catch (const std::system_error&) {
            // No thread for the animation: the icon keeps its first frame.
            return;
        }
    }
    // Needed for an existing animator too, as it may be parked. The caller has already set
    // animating_, and the mutex in unpark() and park() makes that store visible to the woken
    // thread.
    animator_->unpark();
}

core::Answer Tray::set_tray(const std::shared_ptr<desktop::AppHandle>& app, const std::string& state,
                            const std::string& tooltip, const std::vector<std::string>& labels, bool still) {
    if (labels.size() != 3) return std::unexpected(std::string("the tray menu needs exactly three labels"));
    if (state == "fixing" && !still) {
        animating_.store(true, std::memory_order_relaxed);
        spawn_tray_animation(app);
    } else {
        // The thread is not stopped here; it parks at its next check of the flag. "fixing" with
        // `still` also comes this way and shows frame 0 only.
        animating_.store(false, std::memory_order_relaxed);
    }

    auto image = tray_icon_image(*app, state, 0);
    if (!image) return std::unexpected(image.error());

    desktop::TrayMenu menu{{{"open", labels[0]}, {"fix", labels[1]}, {"quit", labels[2]}}};

    if (!deps_.host) return std::unexpected(std::string("the desktop has no tray"));
    // Later calls change the icon in place. The first step that fails ends the call, and the
    // changes made before it stay.
    if (desktop::TrayIcon* icon = main_tray()) {
        if (auto r = icon->set_image(*image); !r) return std::unexpected(r.error());
        if (auto r = icon->set_menu(menu); !r) return std::unexpected(r.error());
        if (auto r = icon->set_tooltip(tooltip); !r) return std::unexpected(r.error());
        return Json(nullptr);
    }

    std::weak_ptr<desktop::AppHandle> weak = app;
    desktop::TrayIconOptions options;
    options.id = kTrayId;
    options.image = std::move(*image);
    options.tooltip = tooltip;
    options.menu = std::move(menu);
    // Leaves the left click to on_tray_icon_event, which opens the window.
    options.menu_on_left_click = false;
    options.click_item_id = "open";
    options.on_menu = [this, weak](const std::string& id) {
        if (auto h = weak.lock()) on_tray_menu_event(*h, id);
    };
    options.on_icon = [this, weak](const desktop::TrayIconEvent& event) {
        if (auto h = weak.lock()) on_tray_icon_event(*h, event);
    };
    auto built = deps_.host->build(std::move(options));
    if (!built) return std::unexpected(built.error());
    // Reached only after a successful build, so the check for the icon's registry entry starts
    // once there is an icon to find.
    if (deps_.start_repromotion) deps_.start_repromotion(app);
    return Json(nullptr);
}

void Tray::tray_animation_tick(desktop::AppHandle& app, int frame) {
    // Checked again on arrival: a frame may have been queued before set_tray ended the animation,
    // and drawing it would cover the new state's icon.
    const bool animating = animating_.load(std::memory_order_relaxed);
    desktop::TrayIcon* icon = main_tray();
    if (!animating || !icon) return;
    auto image = tray_icon_image(app, "fixing", frame);
    if (!image) return;
    (void)icon->set_image(*image);
}

void Tray::on_tray_menu_event(desktop::AppHandle& app, const std::string& item_id) {
    // The ids are those set_tray gives the menu items; an unknown id does nothing.
    if (item_id == "open") {
        if (deps_.show_main_window) deps_.show_main_window(app);
    } else if (item_id == "fix") {
        if (deps_.show_main_window) deps_.show_main_window(app);
        app.emit("tray-fix", "internet");
    } else if (item_id == "quit") {
        app.request_exit(0);
    }
}

void Tray::on_tray_icon_event(desktop::AppHandle& app, const desktop::TrayIconEvent& event) {
    // Acting on the release alone makes one click open the window once.
    if (event.kind != desktop::TrayEventKind::button_up || event.button != desktop::MouseButton::left) return;
    if (deps_.show_main_window) deps_.show_main_window(app);
    app.emit("tray-open", nullptr);
}

namespace {
std::mutex g_process_tray_mutex;
Tray* g_process_tray = nullptr;  // never destroyed: its animation thread outlives every scope
}  // namespace

void install_process_tray(TrayDeps deps) {
    std::lock_guard lock(g_process_tray_mutex);
    if (!g_process_tray) g_process_tray = new Tray(std::move(deps));
}

Tray* process_tray() {
    // The lock guards only the pointer; the returned Tray stays valid after it because it is never
    // deleted.
    std::lock_guard lock(g_process_tray_mutex);
    return g_process_tray;
}

}  // namespace tinkerly::shell
