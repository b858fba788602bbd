#pragma once
// The local pipe to the Tinkerly service. On Linux: a Unix stream socket at $XDG_RUNTIME_DIR/tinkerly.sock,
// else /tmp/tinkerly-<uid>/tinkerly.sock in a folder of mode 0700. A connection is accepted only when the
// server runs as the same user or as root; any other peer is refused like a failed connect.
#include <asio.hpp>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace tinkerly::platform::pipe {

using Stream = asio::local::stream_protocol::socket;

struct PipeError {
    int code = 0;      // errno
    std::string text;  // "<message> (os error N)"
    bool busy() const;
};

PipeError pipe_error(int code);

// The socket path, creating the private fallback folder when needed.
std::expected<std::filesystem::path, PipeError> socket_path();

// One connection attempt. Busy (the server's backlog is full) is reported as EAGAIN for the caller to retry.
class Connector {
public:
    virtual ~Connector() = default;
    virtual std::expected<Stream, PipeError> connect(const asio::any_io_executor& executor) = 0;
};

// Connects to the Unix socket at `path` (socket_path() when empty) and checks the peer's user.
std::shared_ptr<Connector> unix_connector(std::filesystem::path path = {});

// Whether a peer of user `peer_uid` may serve us (same user or root).
bool peer_allowed(unsigned peer_uid, unsigned own_uid);

}  // namespace tinkerly::platform::pipe
