#include "app/session/app_session.hpp"

#include "app/session/session_port.hpp"
#include "platform/automation/uia_win.hpp"

namespace tinkerly::session {

void install_app_session_port() {
  install_session_port(SessionSetup{.platform = plat::windows_automation_platform()});
}

}  // namespace tinkerly::session
