/*
 * Prepares the main window at startup and answers its close request. Setup reads the monitor and
 * window sizes, shrinks and centres the window, tries the translucent backdrops in order of
 * preference and records which one took effect. Only after the effect and the application handle
 * have been stored is the listener started, so it can rely on both. The close hook later reads the
 * same handle holder to tell the rest of the application that the window went away.
 */
#include "app/shell/window_setup.hpp"

#include <algorithm>
#include <cstdint>

#include "app/shell/registry.hpp"
#include "platform/base/utf8.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::shell {
namespace {

struct Axis {
    std::int64_t inner;
    std::int64_t position;
};

// The frame thickness, outer minus inner, is kept while the whole window shrinks to the work area.
// With work 1000, inner 1180 and outer 1200, fit is 1000 and the new inner size is 1180 - 1200 +
// 1000 = 980, at the work origin.
Axis fit_axis(std::int64_t work_origin, std::int64_t work, std::int64_t inner, std::int64_t outer) {
    const std::int64_t outer_max = std::max(inner, outer);
    const std::int64_t fit = std::min(work, outer_max);
    std::int64_t new_inner = inner - outer_max + fit;
    // With inner 100, outer 140 and work 30 the sum is -10, which is no usable size, so 100 stays.
    if (new_inner <= 0) new_inner = inner;
    const std::int64_t leftover = std::max<std::int64_t>(work - fit, 0);
    return {new_inner, work_origin + (leftover >> 1)};
}

void fit_main_window(desktop::Window& window) {
    auto monitor = window.current_monitor();
    if (!monitor) return;
    auto inner = window.inner_size();
    if (!inner) return;
    auto outer = window.outer_size();
    if (!outer) return;
    Placement placement = fit_and_centre(*monitor, *inner, *outer);
    // The position was computed for the new size, so a refused resize leaves the window where it
    // is.
    if (!window.set_inner_size(placement.inner)) return;
    (void)window.set_outer_position(placement.outer_position);
}

std::string choose_backdrop(desktop::Window* window) {
    // The null test comes first, so without a window reg.exe is not run.
    if (!window || windows_transparency_off()) return "none";
    if (window->apply_mica()) return "mica";
    if (window->apply_acrylic()) return "acrylic";
    return "none";
}

}  // namespace

bool WindowEffectState::set(std::string effect) {
    std::lock_guard lock(mutex_);
    if (effect_) return false;
    effect_ = std::move(effect);
    return true;
}

std::optional<std::string> WindowEffectState::get() const {
    std::lock_guard lock(mutex_);
    return effect_;
}

WindowEffectState& window_effect_state() {
    static WindowEffectState state;
    return state;
}

Placement fit_and_centre(const desktop::Monitor& monitor, desktop::PhysicalSize inner,
                         desktop::PhysicalSize outer) {
    Axis x = fit_axis(monitor.work_area_position.x, monitor.work_area_size.width, inner.width, outer.width);
    Axis y = fit_axis(monitor.work_area_position.y, monitor.work_area_size.height, inner.height, outer.height);
    return {{x.inner, y.inner}, {x.position, y.position}};
}

desktop::Colour page_base_colour(desktop::Theme theme) {
    return theme == desktop::Theme::dark ? desktop::Colour{0x1c, 0x1c, 0x20} : desktop::Colour{0xf3, 0xf3, 0xf5};
}

bool transparency_off(std::string_view reg_output) { return last_word(reg_output) == "0x0"; }

bool windows_transparency_off() {
    auto output = platform::run_and_capture(
        platform::windows_tool_path("reg.exe"),
        {"query", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", "/v",
         "EnableTransparency"},
        {}, 1u << 20);
    // When the query can't be run, transparency counts as on and the backdrops are still tried.
    if (!output) return false;
    return transparency_off(platform::to_valid_utf8(output->standard_output));
}

void setup_app_with(const std::shared_ptr<desktop::AppHandle>& app, SetupTargets targets) {
    desktop::Window* main = app->window("main");
    if (main) fit_main_window(*main);
    std::string effect = choose_backdrop(main);
    // Without a backdrop nothing may show through the window: it paints the page's base colour itself.
    if (main && effect == "none") main->set_opaque_background(page_base_colour(main->theme()));
    targets.effect.set(std::move(effect));
    targets.handle.set(app);
    if (targets.start_listener) targets.start_listener(app);
}

void on_window_event_with(core::AppHandleHolder& handle, desktop::Window& window, desktop::WindowEvent& event) {
    if (event.kind != desktop::WindowEventKind::close_requested || window.label() != "main") return;
    window.hide();
    // Hiding alone would not stop the close from going ahead; the event has to be refused as well.
    event.prevent_close();
    if (auto app = handle.get()) app->emit("window-closed", nullptr);
}

}  // namespace tinkerly::shell
