#pragma once
// What the Windows tray offers beyond the seam: balloon notifications, and the hidden window behind each icon
// (for the page host and for tests that play the shell's messages).
#include <windows.h>

#include <expected>
#include <string>

#include "desktop/tray/tray.hpp"

namespace tinkerly::desktop {

// Each icon has a hidden top-level window of this class (top-level, so that it hears "TaskbarCreated"), to
// which the shell sends kTrayCallbackMessage (version 4: the event in LOWORD(lParam)) and the menu WM_COMMAND
// with menu_command_id(index of the chosen item).
inline constexpr const wchar_t* kTrayWindowClass = L"TinkerlyTrayWindow";
inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;
constexpr UINT menu_command_id(std::size_t item_index) { return static_cast<UINT>(item_index + 1); }

// The hidden window of an icon built by make_tray_host(); nullptr for any other icon.
HWND tray_window(const TrayIcon& icon);

// Shows a balloon from `icon` (one built by make_tray_host()), the title and body cut to what the shell takes.
std::expected<void, std::string> show_balloon(TrayIcon& icon, const std::string& title, const std::string& body);

}  // namespace tinkerly::desktop
