#pragma once
// The run-event and second-instance callbacks handed to the desktop framework.
#include <string>
#include <vector>

#include "desktop/hooks.hpp"

namespace tinkerly::bridge {

// On the exit event: forgets every recorded conversation before returning (bounded, see exit_hooks.cpp).
void on_run_event(desktop::AppHandle& app, desktop::RunEventKind kind);

// A second start: shows the main window; the second copy's arguments and folder are not read.
void on_second_instance(desktop::AppHandle& app, std::vector<std::string> args, std::string cwd);

}  // namespace tinkerly::bridge
