#pragma once
// The app-indicator tray backend (indicator_tray.cpp). Main thread, after GTK is initialised.
#include <expected>
#include <memory>
#include <string>

#include "desktop/tray/tray.hpp"

namespace tinkerly::desktop {

// Whether the desktop announced a session bus: its address in the environment, or the user's bus socket in the
// runtime folder (where GLib looks before it would start a bus of its own).
bool session_bus_announced();

// Whether the session bus has a StatusNotifierWatcher, the service through which such trays find indicators.
// Asks only an announced bus and never starts one.
bool indicator_host_present();

std::expected<std::unique_ptr<TrayIcon>, std::string> build_indicator_icon(const TrayIconOptions& options);

}  // namespace tinkerly::desktop
