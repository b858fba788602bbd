#pragma once
// Installs the application's automation session over the platform of this machine.

namespace tinkerly::session {

// Linux: the demo world's simulated desktop (pointer and Esc from X11 when there is a display); an empty
// desktop, with the reason on standard error, when the world cannot be loaded. Windows: UI Automation and the
// Win32 calls of this machine.
void install_app_session_port();

}  // namespace tinkerly::session
