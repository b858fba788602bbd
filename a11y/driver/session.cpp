/*
 * Requests pass through one lazily made session to dispatch_op, and two facts are gathered for the
 * closing report: whether the take-back watch was started and whether a reply gave needs_auth. The
 * session pointer is read and changed only under the mutex. Hooks for the watch and the banner may
 * be empty and are then skipped, while new_backend is called unconditionally.
 */
#include "a11y/driver/session.hpp"

#include "a11y/driver/dispatch.hpp"
#include "a11y/driver/protocol.hpp"

namespace tinkerly::a11y {

Json SessionManager::a11y_op_blocking(const Json& request) {
  std::lock_guard lock(mutex_);
  if (!session_) session_ = new_session();
  Session& session = *session_;
  // A session that only reads starts no watch and shows no banner. The non-null watching flag
  // marks both as started, so later acting ops do not start them again.
  if (!session.watching && is_acting_op(text_key(request, "op")) && session.driver.backend->is_trusted()) {
    auto watching = std::make_shared<std::atomic<bool>>(true);
    if (hooks_.start_watch) hooks_.start_watch(watching, session.driver.took_control);
    if (hooks_.open_banner) hooks_.open_banner();
    session.watching = std::move(watching);
  }
  Json reply = dispatch_op(session.driver, request);
  if (reply.is_object()) {
    auto error = reply.find("error");
    if (error != reply.end() && *error == "needs_auth") session.needs_auth_seen = true;
  }
  return reply;
}

std::unique_ptr<SessionManager::Session> SessionManager::new_session() {
  return std::make_unique<Session>(Session{Driver(hooks_.new_backend(), hooks_.clock), nullptr, false});
}

bool SessionManager::begin_own_session() {
  std::lock_guard lock(mutex_);
  if (session_) return false;
  session_ = new_session();
  return true;
}

SessionEnd SessionManager::end_a11y_session() {
  SessionEnd end;
  {
    std::lock_guard lock(mutex_);
    std::unique_ptr<Session> session = std::move(session_);
    if (session) {
      // The finish op needs the driver, so it runs before the reset.
      dispatch_op(session->driver, Json{{"op", "finish"}});
      end.overlay_shown = session->watching != nullptr;
      end.needs_auth_seen = session->needs_auth_seen;
      if (session->watching) session->watching->store(false);
      session.reset();  // the Backend's worker ends with it
    }
  }
  if (hooks_.close_banner) hooks_.close_banner();
  return end;
}

std::string_view overlay_text(std::string_view locale) {
  std::string_view pair;
  // A third byte of the form 10xxxxxx would mean cutting a UTF-8 character in half, so pair stays
  // empty and English is chosen. "de-AT" gives "de".
  if (locale.size() >= 2 && (locale.size() == 2 || (static_cast<unsigned char>(locale[2]) & 0xC0) != 0x80)) {
    pair = locale.substr(0, 2);
  }
  if (pair == "it") return "Tinkerly sta lavorando. Muovi il mouse o premi Esc per riprendere il controllo.";
  if (pair == "de") {
    return "Tinkerly arbeitet. Bewegen Sie die Maus oder drücken Sie Esc, um die Steuerung zurückzunehmen.";
  }
  if (pair == "ru") return "Tinkerly работает. Пошевелите мышью или нажмите Esc, чтобы вернуть управление.";
  return "Tinkerly is working. Move the mouse or press Esc to take back control.";
}

}  // namespace tinkerly::a11y
