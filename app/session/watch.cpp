#include "app/session/watch.hpp"

#include <cmath>
#include <system_error>
#include <thread>

#include "platform/thread/thread.hpp"

namespace tinkerly::session {

void watch_user_control(WatchClosure closure, const WatchEnv& env) {
  auto backend = env.new_backend();
  env.clock->sleep_for(WATCH_START);
  const auto reference = backend->cursor_position();
  // Esc presses count from here on, like the movement: the first read only starts the count.
  (void)backend->escape_pressed();
  while (closure.watching->load() && !closure.took_control->load()) {
    env.clock->sleep_for(WATCH_POLL);
    bool take_back = false;
    if (auto now = backend->cursor_position(); now && reference) {
      take_back = std::abs(now->first - reference->first) + std::abs(now->second - reference->second) > WATCH_MOVE_LIMIT;
    }
    if (!take_back) take_back = backend->escape_pressed();
    if (take_back) {
      closure.took_control->exchange(true);
      if (env.on_take_back) env.on_take_back();
      break;
    }
  }
}

void start_watch_thread(WatchClosure closure, WatchEnv env) {
  try {
    std::thread([closure = std::move(closure), env = std::move(env)]() mutable {
      platform::name_this_thread("a11y-watch");
      watch_user_control(std::move(closure), env);
    }).detach();
  } catch (const std::system_error&) {
    // No watch: the op goes on without it.
  }
}

}  // namespace tinkerly::session
