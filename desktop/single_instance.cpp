#include "desktop/single_instance.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/base/json_read.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::desktop {
namespace {

constexpr std::size_t kMaxHandOverBytes = 64 * 1024;

std::expected<sockaddr_un, std::string> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path) return std::unexpected("socket path too long: " + text);
    std::copy(text.begin(), text.end(), address.sun_path);
    return address;
}

bool peer_is_same_user(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::getuid();
}

bool write_all(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

std::expected<void, std::string> hand_over(const std::filesystem::path& socket_path, const SecondStart& start) {
    auto address = socket_address(socket_path);
    if (!address) return std::unexpected(address.error());
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.fd < 0) return std::unexpected(platform::os_error_text(errno));
    if (::connect(fd.fd, reinterpret_cast<sockaddr*>(&*address), sizeof *address) != 0) {
        return std::unexpected(platform::os_error_text(errno));
    }
    if (!peer_is_same_user(fd.fd)) return std::unexpected(std::string("the running copy belongs to another user"));
    Json message = {{"args", start.args}, {"cwd", start.cwd}};
    if (!write_all(fd.fd, to_json_text(message) + "\n")) return std::unexpected(platform::os_error_text(errno));
    return {};
}

}  // namespace

std::expected<std::filesystem::path, std::string> user_runtime_dir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::filesystem::path(runtime);
    std::filesystem::path dir = "/tmp/tinkerly-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(platform::os_error_text(errno));
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0) return std::unexpected(platform::os_error_text(errno));
    // A folder made by someone else in /tmp must not be trusted with our sockets.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0077) != 0) {
        return std::unexpected("unsafe runtime folder " + dir.string());
    }
    return dir;
}

std::expected<SingleInstance, std::string> SingleInstance::acquire(const std::string& identifier,
                                                                   const SecondStart& start) {
    auto dir = user_runtime_dir();
    if (!dir) return std::unexpected(dir.error());
    const auto lock_path = *dir / (identifier + ".lock");
    const auto socket_path = *dir / (identifier + ".sock");

    Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.fd < 0) return std::unexpected(platform::os_error_text(errno));
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return std::unexpected(platform::os_error_text(errno));
        // Another copy runs: tell it, a few tries while it may still be setting up its socket.
        std::expected<void, std::string> sent;
        for (int attempt = 0; attempt < 20; ++attempt) {
            sent = hand_over(socket_path, start);
            if (sent) break;
            ::usleep(100 * 1000);
        }
        if (!sent) return std::unexpected(sent.error());
        return SingleInstance(Role::secondary, -1, -1, {});
    }

    auto address = socket_address(socket_path);
    if (!address) return std::unexpected(address.error());
    ::unlink(socket_path.c_str());  // left behind by a copy that ended without cleaning up; we hold the lock
    Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.fd < 0) return std::unexpected(platform::os_error_text(errno));
    if (::bind(listener.fd, reinterpret_cast<sockaddr*>(&*address), sizeof *address) != 0 ||
        ::chmod(socket_path.c_str(), 0600) != 0 || ::listen(listener.fd, 8) != 0) {
        return std::unexpected(platform::os_error_text(errno));
    }
    return SingleInstance(Role::primary, lock.release(), listener.release(), socket_path);
}

SingleInstance::SingleInstance(SingleInstance&& other) noexcept
    : role_(other.role_), lock_fd_(other.lock_fd_), listen_fd_(other.listen_fd_), socket_path_(other.socket_path_) {
    other.lock_fd_ = -1;
    other.listen_fd_ = -1;
    other.socket_path_.clear();
}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release() {
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        ::unlink(socket_path_.c_str());
        listen_fd_ = -1;
    }
    if (lock_fd_ >= 0) {
        ::close(lock_fd_);
        lock_fd_ = -1;
    }
}

std::expected<SecondStart, std::string> SingleInstance::accept_second_start() const {
    Fd fd(::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC));
    if (fd.fd < 0) return std::unexpected(platform::os_error_text(errno));
    if (!peer_is_same_user(fd.fd)) return std::unexpected(std::string("hand-over from another user refused"));
    std::string data;
    char buffer[4096];
    while (data.size() < kMaxHandOverBytes && data.find('\n') == std::string::npos) {
        pollfd p{fd.fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) break;  // a silent peer cannot hold the main thread
        ssize_t n = ::recv(fd.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    Json message = parse_json(std::string_view(data).substr(0, data.find('\n'))).value_or(Json());
    SecondStart start;
    if (message.is_object()) {
        if (auto it = message.find("args"); it != message.end() && it->is_array()) {
            for (const auto& a : *it) {
                if (a.is_string()) start.args.push_back(a.get<std::string>());
            }
        }
        if (auto it = message.find("cwd"); it != message.end() && it->is_string()) start.cwd = it->get<std::string>();
    }
    return start;
}

}  // namespace tinkerly::desktop
