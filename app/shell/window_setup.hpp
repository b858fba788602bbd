#pragma once
// The setup hook and the window-event hook: the main window is fitted into its monitor's work area and
// centred, gets its backdrop, the application handle is published, the service-event listener starts, and
// closing the main window only hides it.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/app_handle_holder.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/hooks.hpp"

namespace tinkerly::shell {

// WindowEffect: "mica", "acrylic" or "none", stored once by the setup hook and answered by window_effect.
class WindowEffectState {
public:
    // False (and the first value kept) when a value was already stored.
    bool set(std::string effect);
    std::optional<std::string> get() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::string> effect_;
};

WindowEffectState& window_effect_state();

// Where the main window goes: the inner size to request and the outer position.
struct Placement {
    desktop::PhysicalSize inner;
    desktop::PhysicalPosition outer_position;
};

// Per axis: outerMax = max(inner, outer), fit = min(work, outerMax), new inner = inner - outerMax + fit,
// position = work origin + (work - fit) / 2 (rounded down). Sizes are signed 64-bit, so a work area smaller
// than the window's frame cannot wrap around: an axis whose new inner size would not be positive keeps its
// current inner size.
Placement fit_and_centre(const desktop::Monitor& monitor, desktop::PhysicalSize inner,
                         desktop::PhysicalSize outer);

// The page's own base colour (its --bg in ui/src/app.css), painted under the page when there is no backdrop.
desktop::Colour page_base_colour(desktop::Theme theme);

// Transparency is off only when the last white-space separated word of reg.exe's output is "0x0".
bool transparency_off(std::string_view reg_output);

// Runs reg.exe for the EnableTransparency value (exit status not looked at).
bool windows_transparency_off();

using ListenerStarter = std::function<void(std::shared_ptr<desktop::AppHandle>)>;

struct SetupTargets {
    WindowEffectState& effect;
    core::AppHandleHolder& handle;
    ListenerStarter start_listener;  // may be empty
};

// The setup hook over explicit state (tests); setup_app uses the process-wide state.
void setup_app_with(const std::shared_ptr<desktop::AppHandle>& app, SetupTargets targets);

// The window-event hook over an explicit handle holder (tests); on_window_event uses APP_HANDLE.
void on_window_event_with(core::AppHandleHolder& handle, desktop::Window& window, desktop::WindowEvent& event);

// The hooks the application registers (setup_app, on_window_event) are in shell_commands.hpp.

}  // namespace tinkerly::shell
