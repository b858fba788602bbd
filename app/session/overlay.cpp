/*
 * Places, opens and closes the banner window of the automation. request_overlay and close_overlay
 * fetch the application handle, give up when it is not set, and post the window work to the main
 * thread. The window label "overlay" is what ties the steps together: opening closes a window
 * found under it before creating the next one, and closing looks up the same label.
 */
#include "app/session/overlay.hpp"

#include <algorithm>
#include <cmath>

#include "a11y/driver/session.hpp"
#include "app/bridge/locale.hpp"
#include "app/core/app_handle_holder.hpp"

namespace tinkerly::session {
namespace {

// The framework has no primary-monitor query; the monitor of the main window stands in for it.
std::optional<MonitorWidth> primary_monitor(desktop::AppHandle& app) {
  desktop::Window* main = app.window("main");
  if (!main) return std::nullopt;
  auto monitor = main->current_monitor();
  if (!monitor || monitor->scale_factor <= 0) return std::nullopt;
  return MonitorWidth{static_cast<double>(monitor->work_area_size.width), monitor->scale_factor};
}

}  // namespace

std::int64_t banner_x(const std::optional<MonitorWidth>& monitor) {
  // For example 1920 physical pixels at scale 1.5 are 1280 logical, and (1280 - 620) * 0.5 gives
  // 330. A monitor 600 logical pixels wide gives -10, which is raised to 0.
  if (!monitor || monitor->scale_factor <= 0) return BANNER_FALLBACK_X;
  double x = (monitor->physical_width / monitor->scale_factor - static_cast<double>(BANNER_WIDTH)) * 0.5;
  return static_cast<std::int64_t>(std::max(0.0, std::floor(x)));
}

desktop::WindowOptions overlay_window_options(std::string_view text, const std::optional<MonitorWidth>& monitor) {
  desktop::WindowOptions options;
  options.label = "overlay";
  options.page = "overlay.html";
  options.title = "Tinkerly";
  options.size = {BANNER_WIDTH, BANNER_HEIGHT};
  options.position = desktop::PhysicalPosition{banner_x(monitor), BANNER_TOP};
  options.transparent = true;
  options.decorations = false;
  options.focusable = false;
  options.click_through = true;
  options.always_on_top = true;
  options.skip_taskbar = true;
  // The text goes in as a JSON string, so quotes and line breaks in it stay inside one JavaScript
  // literal.
  options.initialization_script = "window.__TINKERLY_OVERLAY = " + to_json_text(Json(std::string(text))) + ";";
  return options;
}

void open_overlay_window(desktop::AppHandle& app, std::string_view text) {
  if (desktop::Window* old = app.window("overlay")) old->close();
  (void)app.create_window(overlay_window_options(text, primary_monitor(app)));
}

void close_overlay_window(desktop::AppHandle& app) {
  if (desktop::Window* banner = app.window("overlay")) banner->close();
}

void close_overlay() {
  auto app = core::app_handle().get();
  if (!app) return;
  (void)app->post_to_main_thread([app] { close_overlay_window(*app); });
}

void request_overlay() {
  auto app = core::app_handle().get();
  if (!app) return;
  // Copied into an owned string because the posted task can run after this function has returned.
  std::string text(a11y::overlay_text(bridge::current_locale()));
  (void)app->post_to_main_thread([app, text] { open_overlay_window(*app, text); });
}

}  // namespace tinkerly::session
