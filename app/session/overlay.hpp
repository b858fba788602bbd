#pragma once
// The banner that tells the user the program is working and how to take back control: a click-through,
// never-focused window at the top of the screen, opened and closed on the main thread.

#include <optional>
#include <string>
#include <string_view>

#include "desktop/app_handle.hpp"

namespace tinkerly::session {

inline constexpr std::int64_t BANNER_WIDTH = 620;
inline constexpr std::int64_t BANNER_HEIGHT = 76;
inline constexpr std::int64_t BANNER_TOP = 28;
inline constexpr std::int64_t BANNER_FALLBACK_X = 200;

struct MonitorWidth {
  double physical_width = 0;
  double scale_factor = 1.0;
};

// Logical x of the banner: centred on the monitor, never left of 0; 200 without a monitor.
std::int64_t banner_x(const std::optional<MonitorWidth>& monitor);

// The creation settings of the banner window showing `text`.
desktop::WindowOptions overlay_window_options(std::string_view text, const std::optional<MonitorWidth>& monitor);

// Main thread. Replaces any banner with a new one; every failure is dropped.
void open_overlay_window(desktop::AppHandle& app, std::string_view text);
// Main thread. Destroys the banner when there is one.
void close_overlay_window(desktop::AppHandle& app);
// Any thread. Posts close_overlay_window when the application handle is set; failures are dropped.
void close_overlay();
// Any thread. Posts open_overlay_window with the banner text of the UI language when the handle is set.
void request_overlay();

}  // namespace tinkerly::session
