#pragma once
// The automation session: at most one at a time, created by the first op and ended only by
// end_a11y_session. One lock serialises every op and the end, waits included.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "a11y/backend/backend.hpp"
#include "a11y/driver/clock.hpp"
#include "a11y/driver/driver.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::a11y {

using SharedFlag = std::shared_ptr<std::atomic<bool>>;

// What a session needs from outside the driver.
struct SessionHooks {
  std::function<std::unique_ptr<Backend>()> new_backend;
  std::shared_ptr<Clock> clock = steady_clock();
  // Starts the take-back watch over the two flags; a failure is the hook's own business.
  std::function<void(SharedFlag watching, SharedFlag took_control)> start_watch;
  // Asks for the banner (called under the session lock); nothing when there is no app to show it.
  std::function<void()> open_banner;
  // Asks for the banner to be closed (called after the lock is released).
  std::function<void()> close_banner;
};

struct SessionEnd {
  bool overlay_shown = false;
  bool needs_auth_seen = false;
  friend bool operator==(const SessionEnd&, const SessionEnd&) = default;
};

class SessionManager {
 public:
  explicit SessionManager(SessionHooks hooks) : hooks_(std::move(hooks)) {}

  // Blocking: runs one op in the session (creating it first when there is none).
  Json a11y_op_blocking(const Json& request);
  // Blocking: makes a new session for a caller that must not share one; false when a session is there already
  // (another call is operating apps in it).
  bool begin_own_session();
  // Blocking: finishes and drops the session; closes the banner with or without one.
  SessionEnd end_a11y_session();

 private:
  struct Session {
    Driver driver;
    SharedFlag watching;
    bool needs_auth_seen = false;
  };
  std::unique_ptr<Session> new_session();
  SessionHooks hooks_;
  std::mutex mutex_;  // SESSION
  std::unique_ptr<Session> session_;
};

// The banner text for a UI language code: its first two bytes pick Italian, German or Russian, else English.
std::string_view overlay_text(std::string_view locale);

}  // namespace tinkerly::a11y
