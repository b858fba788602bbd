#pragma once
// The run-event and second-instance callbacks handed to the desktop framework.
#include <chrono>
#include <string>
#include <vector>

#include "desktop/hooks.hpp"

namespace tinkerly::bridge {

// How long the forgetting at quit may take. A working service answers in far less, however many conversations
// there are; a hung one would otherwise keep the process (with its frozen windows) alive for ever, since nothing
// can cancel while the main thread waits. All the calls run at once under this one bound.
inline constexpr std::chrono::seconds exit_forget_bound{5};

// On the exit event: forgets every recorded conversation before returning, within the bound.
void on_run_event(desktop::AppHandle& app, desktop::RunEventKind kind);

// A second start: shows the main window; the second copy's arguments and folder are not read.
void on_second_instance(desktop::AppHandle& app, std::vector<std::string> args, std::string cwd);

}  // namespace tinkerly::bridge
