#pragma once
// The take-back watch: ends the automation the moment the user moves the mouse or presses Esc.

#include <chrono>
#include <functional>
#include <memory>

#include "a11y/backend/backend.hpp"
#include "a11y/driver/clock.hpp"
#include "a11y/driver/session.hpp"

namespace tinkerly::session {

inline constexpr std::chrono::milliseconds WATCH_START{500};
inline constexpr std::chrono::milliseconds WATCH_POLL{50};
inline constexpr double WATCH_MOVE_LIMIT = 4;  // pixels, |dx| + |dy| from the position read at the start

struct WatchClosure {
  a11y::SharedFlag watching;
  a11y::SharedFlag took_control;
};

struct WatchEnv {
  std::function<std::unique_ptr<a11y::Backend>()> new_backend;  // the watch's own, for cursor and Esc
  std::shared_ptr<a11y::Clock> clock;
  std::function<void()> on_take_back;  // closes the banner
};

// The body of thread "a11y-watch".
void watch_user_control(WatchClosure closure, const WatchEnv& env);
// Starts "a11y-watch", detached; a thread that cannot be started is ignored.
void start_watch_thread(WatchClosure closure, WatchEnv env);

}  // namespace tinkerly::session
