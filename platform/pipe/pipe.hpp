#pragma once
// The local pipe to the Tinkerly service. On Windows: the named pipe \\.\pipe\tinkerly. On Linux: a Unix stream
// socket at $XDG_RUNTIME_DIR/tinkerly.sock, else /tmp/tinkerly-<uid>/tinkerly.sock in a folder of mode 0700.
// A connection is accepted only when the server runs as the same user or as the system (root, LocalSystem);
// any other peer is refused like a failed connect.
#include <asio.hpp>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace tinkerly::platform::pipe {

#ifdef _WIN32
using Stream = asio::windows::stream_handle;
#else
using Stream = asio::local::stream_protocol::socket;
#endif

struct PipeError {
    int code = 0;      // errno on Linux, GetLastError on Windows
    std::string text;  // "<message> (os error N)"
    bool busy() const;
};

PipeError pipe_error(int code);

// The codes of the two answers callers tell apart: busy (try again) and no server at all.
int busy_code();
int not_running_code();

// Whether a read that failed with `error` has only met the end of the stream: the peer closed or dropped it.
bool ends_stream(const asio::error_code& error);

// Ends our side of a connection: the peer reads the end of the stream.
void end_stream(Stream& stream);

// One connection attempt. Busy (every pipe instance or the backlog taken) is reported as busy_code() for the
// caller to retry.
class Connector {
public:
    virtual ~Connector() = default;
    virtual std::expected<Stream, PipeError> connect(const asio::any_io_executor& executor) = 0;
};

// Connects to the service's pipe (the name or socket path `address`, the service's own when empty) and checks
// the server's user.
std::shared_ptr<Connector> service_connector(std::string address = {});

// The service's address: the pipe name on Windows; on Linux the socket path, its private folder made when
// needed.
std::expected<std::string, PipeError> service_address();

// The identity of a server process: its user, as the system names it (a uid, a SID text).
struct PeerIdentity {
    std::string user;
};

// The system's own user: root on Linux, LocalSystem on Windows.
PeerIdentity system_identity();

// Whether a server of user `peer` may serve a client of user `own` (same user or the system's own).
bool peer_allowed(const PeerIdentity& peer, const PeerIdentity& own);

// Two connected ends of one local stream, for tests.
std::expected<std::pair<Stream, Stream>, PipeError> connected_pair(const asio::any_io_executor& executor);

}  // namespace tinkerly::platform::pipe
