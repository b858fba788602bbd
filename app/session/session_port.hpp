#pragma once
// The automation session of the application: the process-wide SESSION behind the bridge's automation port,
// with the banner and the take-back watch of the app, and the router_login command.

#include <asio.hpp>
#include <functional>
#include <memory>

#include "a11y/driver/clock.hpp"
#include "a11y/driver/session.hpp"
#include "app/bridge/a11y_port.hpp"
#include "app/core/command.hpp"
#include "platform/automation/seam.hpp"

namespace tinkerly::session {

struct SessionSetup {
  std::shared_ptr<plat::Platform> platform;  // every Backend of the sessions and watches is made over it
  std::shared_ptr<a11y::Clock> clock = a11y::steady_clock();
  // The blocking pool ops run on; by default the runtime's of the application handle.
  std::function<asio::thread_pool&()> pool;
};

class SessionPort final : public bridge::A11yPort {
 public:
  SessionPort(std::shared_ptr<a11y::SessionManager> manager, std::function<asio::thread_pool&()> pool)
      : manager_(std::move(manager)), pool_(std::move(pool)) {}
  void run_op(Json request, std::function<void(Json)> done) override;
  bridge::SessionFlags end_session() override;
  a11y::SessionManager& manager() { return *manager_; }

 private:
  std::shared_ptr<a11y::SessionManager> manager_;
  std::function<asio::thread_pool&()> pool_;
};

// The hooks of an application session over `setup` (Backends over its platform, the app's banner, the
// "a11y-watch" thread).
a11y::SessionHooks app_session_hooks(const SessionSetup& setup);

// Makes the process-wide session and installs it into the bridge's automation slot. Call once at start.
std::shared_ptr<SessionPort> install_session_port(SessionSetup setup);
// The installed session port; null before install_session_port.
std::shared_ptr<SessionPort> installed_session_port();

// router_login (task command; arguments `page` and `secret`).
void register_session_commands(core::CommandBodies& bodies);
// The browser router_login opens the router page in when the call names none.
inline constexpr std::string_view ROUTER_LOGIN_BROWSER = "chrome";
// The blocking body of router_login in a session of its own: open, login, end of the session. Refused ("busy")
// while another call is operating apps in the session.
Json router_login_blocking(a11y::SessionManager& manager, const std::string& app, const std::string& page,
                           const std::string& secret);

}  // namespace tinkerly::session
