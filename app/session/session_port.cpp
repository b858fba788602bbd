/*
 * Connects the bridge to one session manager. Operations arrive through run_op, run on a thread
 * pool and hand their reply to a callback, while hooks give the manager its Backends, the banner
 * and the watch. install_session_port builds the manager and keeps the port in a slot guarded by a
 * mutex; router_login fetches it from there and runs open, login and end on that same manager, so
 * it competes with the bridge's operations for the session.
 */
#include "app/session/session_port.hpp"

#include <exception>
#include <mutex>

#include "a11y/backend/backend.hpp"
#include "app/core/app_handle_holder.hpp"
#include "app/session/overlay.hpp"
#include "app/session/watch.hpp"
#include "desktop/runtime.hpp"

namespace tinkerly::session {
namespace {

std::mutex installed_mutex;
std::shared_ptr<SessionPort>& installed_slot() {
  static std::shared_ptr<SessionPort> port;
  return port;
}

// Ops may come before the application handle is set (tests, early start): they then run on a pool of ours.
asio::thread_pool& default_pool() {
  // Looked up again for each operation, so work moves to the runtime's pool once the handle is
  // set; the two-thread pool is created only if an operation comes earlier.
  if (auto app = core::app_handle().get()) return app->runtime().blocking_pool();
  static asio::thread_pool own(2);
  return own;
}

}  // namespace

void SessionPort::run_op(Json request, std::function<void(Json)> done) {
  // The task holds its own reference to the manager, which therefore stays alive even if the port
  // is dropped first. An exception from the operation becomes a failed reply, so the caller still
  // gets its callback, on a pool thread.
  auto manager = manager_;
  asio::post(pool_(), [manager, request = std::move(request), done = std::move(done)]() mutable {
    Json reply;
    try {
      reply = manager->a11y_op_blocking(request);
    } catch (const std::exception& e) {
      reply = bridge::failed_op_reply(e.what());
    } catch (...) {
      reply = bridge::failed_op_reply("the automation op did not finish");
    }
    done(std::move(reply));
  });
}

bridge::SessionFlags SessionPort::end_session() {
  auto end = manager_->end_a11y_session();
  return {end.overlay_shown, end.needs_auth_seen};
}

a11y::SessionHooks app_session_hooks(const SessionSetup& setup) {
  auto platform = setup.platform;
  // The factory holds its own copy of the platform pointer, so the hooks do not depend on the
  // lifetime of setup.
  auto new_backend = [platform] { return a11y::win_backend_new(platform); };
  a11y::SessionHooks hooks;
  hooks.new_backend = new_backend;
  hooks.clock = setup.clock;
  hooks.start_watch = [new_backend, clock = setup.clock](a11y::SharedFlag watching, a11y::SharedFlag took_control) {
    start_watch_thread({std::move(watching), std::move(took_control)}, {new_backend, clock, close_overlay});
  };
  hooks.open_banner = request_overlay;
  hooks.close_banner = close_overlay;
  return hooks;
}

std::shared_ptr<SessionPort> install_session_port(SessionSetup setup) {
  auto manager = std::make_shared<a11y::SessionManager>(app_session_hooks(setup));
  auto pool = setup.pool ? setup.pool : std::function<asio::thread_pool&()>(default_pool);
  auto port = std::make_shared<SessionPort>(std::move(manager), std::move(pool));
  {
    std::lock_guard lock(installed_mutex);
    installed_slot() = port;
  }
  bridge::install_a11y_port(port);
  return port;
}

std::shared_ptr<SessionPort> installed_session_port() {
  std::lock_guard lock(installed_mutex);
  return installed_slot();
}

Json router_login_blocking(a11y::SessionManager& manager, const std::string& app, const std::string& page,
                          const std::string& secret) {
  // A session that is there already belongs to another call that is operating apps: ending it under that
  // call would drop its refs, close its banner and press its pending OK.
  if (!manager.begin_own_session()) return Json{{"ok", false}, {"logged_in", false}, {"error", "busy"}};
  Json last = manager.a11y_op_blocking(Json{{"op", "open"}, {"app", app}, {"page", page}});
  // Login is tried only after a successful open; otherwise last keeps the reply of open, and the
  // answer carries that error.
  if (last.is_object() && last.value("ok", Json(false)) == Json(true)) {
    last = manager.a11y_op_blocking(Json{{"op", "login"}, {"secret", secret}});
  }
  manager.end_a11y_session();
  // A missing key or a reply that is not an object gives the fallback, so the answer below has the
  // same three fields in either case.
  auto field = [&](const char* key, Json fallback) {
    if (!last.is_object()) return fallback;
    auto it = last.find(key);
    return it == last.end() ? fallback : *it;
  };
  return Json{{"ok", field("ok", false)}, {"logged_in", field("logged_in", false)}, {"error", field("error", nullptr)}};
}

namespace {

asio::awaitable<core::Answer> router_login(core::CommandArgs args, core::CommandContext ctx) {
  const std::string page = args.text("page");
  const std::string secret = args.text("secret");
  if (!page.starts_with("router:")) co_return Json{{"ok", false}, {"error", "not_allowed"}};
  // The page's `app` is not read: the router page opens in the browser below.
  const std::string app(ROUTER_LOGIN_BROWSER);
  auto port = installed_session_port();
  if (!port) co_return Json{{"ok", false}, {"error", "failed"}};
  auto job = [port, app, page, secret] { return router_login_blocking(port->manager(), app, page, secret); };
  // The login blocks, so it runs on the blocking pool while the coroutine is suspended; the job's
  // copy of port keeps the manager alive meanwhile.
  auto answer = co_await desktop::run_blocking(ctx.app->runtime().blocking_pool(), std::move(job));
  if (!answer) co_return Json{{"ok", false}, {"error", "failed"}};
  co_return std::move(*answer);
}

}  // namespace

void register_session_commands(core::CommandBodies& bodies) { bodies["router_login"] = core::TaskBody(router_login); }

}  // namespace tinkerly::session
