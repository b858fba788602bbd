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

bool PipeError::busy() const { return code == EAGAIN; }

PipeError pipe_error(int code) { return PipeError{code, os_error_text(code)}; }

std::expected<std::filesystem::path, PipeError> socket_path() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::filesystem::path(runtime) / "tinkerly.sock";
    std::filesystem::path dir = "/tmp/tinkerly-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(pipe_error(errno));
    return dir / "tinkerly.sock";
}

bool peer_allowed(unsigned peer_uid, unsigned own_uid) { return peer_uid == own_uid || peer_uid == 0; }

namespace {

class UnixConnector : public Connector {
public:
    explicit UnixConnector(std::filesystem::path path) : path_(std::move(path)) {}

    std::expected<Stream, PipeError> connect(const asio::any_io_executor& executor) override {
        std::filesystem::path path = path_;
        if (path.empty()) {
            auto p = socket_path();
            if (!p) return std::unexpected(p.error());
            path = *p;
        }
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (path.native().size() >= sizeof(addr.sun_path)) return std::unexpected(pipe_error(ENAMETOOLONG));
        std::memcpy(addr.sun_path, path.c_str(), path.native().size());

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
            rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) return std::unexpected(pipe_error(errno));

        ucred cred{};
        socklen_t len = sizeof(cred);
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return std::unexpected(pipe_error(errno));
        if (!peer_allowed(cred.uid, ::getuid())) return std::unexpected(pipe_error(EACCES));
        return stream;
    }

private:
    std::filesystem::path path_;
};

}  // namespace

std::shared_ptr<Connector> unix_connector(std::filesystem::path path) {
    return std::make_shared<UnixConnector>(std::move(path));
}

}  // namespace tinkerly::platform::pipe
