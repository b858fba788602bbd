#pragma once
// The automation platform of the application on Linux: the simulated desktop holding the demo world, with the
// pointer position and the Esc key read from the X display when there is one.

#include <expected>
#include <memory>
#include <string>

#include "platform/automation/sim_desktop.hpp"

namespace tinkerly::plat {

// Loads the world from $TINKERLY_DEMO_WORLD, else from the file in the source tree.
std::expected<std::shared_ptr<sim::SimDesktop>, std::string> linux_automation_platform();

// Pointer and Esc of the X display named by $DISPLAY; none when no display can be opened.
std::shared_ptr<sim::InputSource> x11_input_source();

}  // namespace tinkerly::plat
