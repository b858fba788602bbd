#include "app/session/app_session.hpp"

#include <cstdio>

#include "app/session/session_port.hpp"
#include "platform/automation/linux_platform.hpp"

namespace tinkerly::session {

void install_app_session_port() {
  std::shared_ptr<plat::Platform> platform;
  if (auto world = plat::linux_automation_platform()) {
    platform = *world;
  } else {
    std::fprintf(stderr, "automation: %s\n", world.error().c_str());
    auto empty = plat::sim::SimDesktop::create();
    if (auto input = plat::x11_input_source()) empty->set_input_source(input);
    platform = empty;
  }
  install_session_port(SessionSetup{.platform = std::move(platform)});
}

}  // namespace tinkerly::session
