#pragma once
// The app-indicator tray backend (indicator_tray.cpp). Main thread, after GTK is initialised.
#include <expected>
#include <memory>
#include <string>

#include "desktop/tray/tray.hpp"

namespace tinkerly::desktop {

// Whether the session bus has a StatusNotifierWatcher, the service through which such trays find indicators.
// Asks only an announced bus and never starts one.
bool indicator_host_present();

std::expected<std::unique_ptr<TrayIcon>, std::string> build_indicator_icon(const TrayIconOptions& options);

}  // namespace tinkerly::desktop
