#pragma once
// The run-event and second-instance callbacks handed to the desktop framework.
#include <chrono>
#include <string>
#include <vector>

#include "desktop/hooks.hpp"

namespace tinkerly::bridge {

// How long each `forget` call may take at quit. A working service answers each one in far less, however many
// conversations there are; a hung one would otherwise keep the process (with its frozen windows) alive
// for ever, since nothing can cancel while the main thread waits. The first call that runs out of it ends the
// forgetting, so a hung service holds quit for this long once.
inline constexpr std::chrono::seconds exit_forget_bound{5};

// On the exit event: forgets every recorded conversation before returning, each call bounded.
void on_run_event(desktop::AppHandle& app, desktop::RunEventKind kind);

// A second start: shows the main window; the second copy's arguments and folder are not read.
void on_second_instance(desktop::AppHandle& app, std::vector<std::string> args, std::string cwd);

}  // namespace tinkerly::bridge
