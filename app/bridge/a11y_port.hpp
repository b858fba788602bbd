#pragma once
// What the bridge needs of the automation session: serving one `ui` op during a service call and ending the
// session after a repair. The automation module installs its implementation with install_a11y_port(); until
// then every op answers a failed reply and ending a session reports nothing shown.
#include <asio.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/json.hpp"

namespace tinkerly::bridge {

struct SessionFlags {
    bool overlay_shown = false;
    bool needs_auth_seen = false;
};

class A11yPort {
public:
    virtual ~A11yPort() = default;
    // Starts one op (the `ui` value, passed unchanged) and calls `done` exactly once with its reply, on any
    // thread. Never fails: a failed op task answers {"error":"failed","message":TEXT,"ok":false}.
    virtual void run_op(Json request, std::function<void(Json reply)> done) = 0;
    // Blocking: waits for a running op, finishes the open session, closes the overlay banner.
    virtual SessionFlags end_session() = 0;
};

// The process-wide slot. Installing replaces the default; nullptr puts the default back.
void install_a11y_port(std::shared_ptr<A11yPort> port);
std::shared_ptr<A11yPort> a11y_port();

// The reply of a failed op task.
Json failed_op_reply(const std::string& message);

// Awaits the reply of one op on the installed port. If the awaiting call is cancelled, the op still runs to
// its end, its reply is dropped and nullopt comes back.
asio::awaitable<std::optional<Json>> run_a11y_op(Json request);

// Ends the automation session on the blocking pool of `pool` and awaits its flags.
asio::awaitable<SessionFlags> end_a11y_session(asio::thread_pool& pool);

}  // namespace tinkerly::bridge
