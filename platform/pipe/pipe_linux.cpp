// The service pipe on Linux: a Unix stream socket, its peer checked with SO_PEERCRED.
#include "platform/pipe/pipe.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/process/process.hpp"

namespace tinkerly::platform::pipe {

int busy_code() { return EAGAIN; }
// No socket file exists at the path.
int not_running_code() { return ENOENT; }

// Closing a Unix socket with unread data in it reaches the peer as a reset, so that counts as an
// end too.
bool ends_stream(const asio::error_code& error) {
    return error == asio::error::eof || error == asio::error::connection_reset;
}

void end_stream(Stream& stream) {
    asio::error_code ignored;
    // Shutdown works on the connection itself, so the peer sees the end even if another descriptor
    // still refers to the socket. Errors are ignored because the peer may already be gone.
    stream.shutdown(Stream::shutdown_both, ignored);
    stream.close(ignored);
}

// Decimal text, the form connect gives the uids it compares.
PeerIdentity system_identity() { return {"0"}; }

std::expected<std::string, PipeError> service_address() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset or empty variable falls through to /tmp: uid 1000 gets
    // /tmp/tinkerly-1000/tinkerly.sock.
    if (runtime && *runtime) return (std::filesystem::path(runtime) / "tinkerly.sock").string();
    std::filesystem::path dir = "/tmp/tinkerly-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(pipe_error(errno));
    return (dir / "tinkerly.sock").string();
}

namespace {

// Keeps only the path and opens a new socket for each attempt, so a caller can retry on the same
// object after busy.
class UnixConnector : public Connector {
public:
    explicit UnixConnector(std::string path) : path_(std::move(path)) {}

    std::expected<Stream, PipeError> connect(const asio::any_io_executor& executor) override {
        std::string path = path_;
        if (path.empty()) {
            auto p = service_address();
            if (!p) return std::unexpected(p.error());
            path = *p;
        }
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The path needs room for its ending zero, which the zeroed addr supplies: with the 108
        // bytes Linux has here, 107 characters is the longest path.
        if (path.size() >= sizeof(addr.sun_path)) return std::unexpected(pipe_error(ENAMETOOLONG));
        std::memcpy(addr.sun_path, path.c_str(), path.size());

        // The asio socket owns the descriptor from the start, so every early return closes it.
        Stream stream(executor);
        asio::error_code ec;
        stream.open(asio::local::stream_protocol(), ec);
        if (ec) return std::unexpected(pipe_error(ec.value()));
        int fd = stream.native_handle();
        // Non-blocking, so that a full backlog answers EAGAIN at once instead of waiting.
        stream.non_blocking(true, ec);
        if (ec) return std::unexpected(pipe_error(ec.value()));
        int rc;
        do {
            // A Unix socket connects or fails at once even when non-blocking, so only an
            // interrupting signal needs another try.
            rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) return std::unexpected(pipe_error(errno));

        ucred cred{};
        socklen_t len = sizeof(cred);
        // The kernel recorded these credentials when the server began to listen; the server does
        // not send them itself.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return std::unexpected(pipe_error(errno));
        // A client of uid 1000 accepts servers of uid 1000 and 0; uid 1001 gives EACCES, and the
        // return closes the socket.
        if (!peer_allowed({std::to_string(cred.uid)}, {std::to_string(::getuid())}))
            return std::unexpected(pipe_error(EACCES));
        return stream;
    }

private:
    std::string path_;
};

}  // namespace

std::shared_ptr<Connector> service_connector(std::string address) {
    return std::make_shared<UnixConnector>(std::move(address));
}

std::expected<std::pair<Stream, Stream>, PipeError> connected_pair(const asio::any_io_executor& executor) {
    Stream a(executor), b(executor);
    asio::error_code ec;
    // The ends are joined without a path, so neither service_address nor the peer check takes
    // part.
    asio::local::connect_pair(a, b, ec);
    if (ec) return std::unexpected(pipe_error(ec.value()));
    return std::pair<Stream, Stream>(std::move(a), std::move(b));
}

}  // namespace tinkerly::platform::pipe
