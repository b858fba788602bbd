/*
 * Builds the errors and makes the decision about the server's user that the connectors of both
 * systems share.
 */
#include "platform/pipe/pipe.hpp"

#include "platform/process/process.hpp"

namespace tinkerly::platform::pipe {

bool PipeError::busy() const { return code == busy_code(); }

PipeError pipe_error(int code) { return PipeError{code, os_error_text(code)}; }

bool peer_allowed(const PeerIdentity& peer, const PeerIdentity& own) {
    // The empty check comes first, or two unnamed users would match.
    return !peer.user.empty() && (peer.user == own.user || peer.user == system_identity().user);
}

}  // namespace tinkerly::platform::pipe
