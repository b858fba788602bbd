// The stand-in service's listener on Linux: a Unix stream socket. System calls only.
#include "tools/standin-service/standin_system.hpp"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tinkerly::standin {
namespace {

class SocketConnection : public Connection {
public:
    explicit SocketConnection(int fd) : fd_(fd) {}
    ~SocketConnection() override { ::close(fd_); }

    std::size_t read_some(char* data, std::size_t size) override {
        for (;;) {
            const ssize_t n = ::recv(fd_, data, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n > 0 ? static_cast<std::size_t>(n) : 0;
        }
    }
    bool write_all(std::string_view bytes) override {
        std::size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            off += static_cast<std::size_t>(n);
        }
        return true;
    }
    void finish() override { ::shutdown(fd_, SHUT_RDWR); }
    void shut() override { ::shutdown(fd_, SHUT_RDWR); }

private:
    int fd_;
};

class SocketListener : public Listener {
public:
    SocketListener(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    ~SocketListener() override {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    std::unique_ptr<Connection> accept() override {
        for (;;) {
            const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) return std::make_unique<SocketConnection>(fd);
            if (errno != EINTR && errno != ECONNABORTED) return nullptr;
        }
    }
    void close() override { ::shutdown(fd_, SHUT_RDWR); }

private:
    int fd_;
    std::filesystem::path path_;
};

}  // namespace

std::expected<std::unique_ptr<Listener>, std::string> listen_at(const std::filesystem::path& address) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const auto& p = address.native();
    if (p.size() >= sizeof(addr.sun_path)) return std::unexpected("socket path too long: " + p);
    std::memcpy(addr.sun_path, p.c_str(), p.size());
    ::unlink(p.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(std::strerror(errno));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 64) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return std::unexpected(reason);
    }
    return std::make_unique<SocketListener>(fd, address);
}

}  // namespace tinkerly::standin
