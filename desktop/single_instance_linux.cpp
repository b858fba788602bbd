// The single instance on Linux: an exclusive flock on a file in the user's runtime folder, and a Unix socket
// beside it. System calls and conversions only; the steps are single_instance.cpp's.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "desktop/single_instance_os.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::desktop {
namespace {

// Call it right after the failed system call, since a later call may overwrite errno. In a return
// statement the text is built before local descriptors are closed.
std::string last_error() { return platform::os_error_text(errno); }

// Owns one descriptor and closes it at scope end; -1 means none. Copying is disabled because two
// owners would close the same number twice.
struct Fd {
    int fd;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

std::expected<sockaddr_un, std::string> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The comparison is >= because the terminating zero needs a place too: with Linux's 108-byte
    // sun_path, 107 characters fit and 108 are refused. The zero itself comes from the
    // value-initialised address.
    if (text.size() >= sizeof address.sun_path) return std::unexpected("socket path too long: " + text);
    std::copy(text.begin(), text.end(), address.sun_path);
    return address;
}

// Sender and listener both build the path here, so they meet at the same socket for the same
// identifier.
std::expected<std::filesystem::path, std::string> socket_path(const std::string& identifier) {
    auto dir = user_runtime_dir();
    if (!dir) return std::unexpected(dir.error());
    return *dir / (identifier + ".sock");
}

// The kernel supplies these credentials, so the peer cannot choose them. A failed query counts as
// another user.
bool peer_is_same_user(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::getuid();
}

bool write_all(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        // send may take only part of the data: if 3000 of 5000 bytes go out, the next round sends
        // the remaining 2000. MSG_NOSIGNAL turns a closed peer into an error return; without it
        // SIGPIPE could end the process.
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::expected<std::filesystem::path, std::string> user_runtime_dir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty variable is treated like an unset one.
    if (runtime && *runtime) return std::filesystem::path(runtime);
    std::filesystem::path dir = "/tmp/tinkerly-" + std::to_string(::getuid());
    // An existing folder is normal from the second start on, so EEXIST goes on to the checks
    // below.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(last_error());
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link fails the directory test instead of
    // being followed. The mode test wants no group or other bits: 0700 passes, 0750 does not.
    if (::lstat(dir.c_str(), &info) != 0) return std::unexpected(last_error());
    // A folder made by someone else in /tmp must not be trusted with our sockets.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0077) != 0) {
        return std::unexpected("unsafe runtime folder " + dir.string());
    }
    return dir;
}

namespace single_instance_os {

struct Native {
    Fd lock;
    Fd listener;
    std::filesystem::path socket_path;
    // The body runs before the members are destroyed, so the socket file is removed while the lock
    // is still held. After the unlock, the same path could already belong to the next primary
    // copy.
    ~Native() {
        if (listener.fd >= 0) ::unlink(socket_path.c_str());
    }
};

void NativeDeleter::operator()(Native* native) const { delete native; }

std::expected<NativePtr, std::string> take_lock(const std::string& identifier) {
    auto dir = user_runtime_dir();
    if (!dir) return std::unexpected(dir.error());
    const auto lock_path = *dir / (identifier + ".lock");
    NativePtr native(new Native);
    // The lock belongs to the open file, so O_CLOEXEC matters: a program started from here would
    // otherwise inherit the descriptor and could keep the lock alive. The file itself stays on
    // disk; only the flock on it counts.
    native->lock.fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (native->lock.fd < 0) return std::unexpected(last_error());
    if (::flock(native->lock.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return std::unexpected(last_error());
        // Held elsewhere is an answer, not a failure: the expected has a value, and that value is
        // a null pointer.
        return nullptr;
    }
    return native;
}

std::expected<void, std::string> send_to_running_copy(const std::string& identifier, const std::string& message) {
    auto path = socket_path(identifier);
    if (!path) return std::unexpected(path.error());
    auto address = socket_address(*path);
    if (!address) return std::unexpected(address.error());
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.fd < 0) return std::unexpected(last_error());
    // This fails while the other copy has the lock but has not yet reached its listen call, which
    // is why acquire retries.
    if (::connect(fd.fd, reinterpret_cast<sockaddr*>(&*address), sizeof *address) != 0) {
        return std::unexpected(last_error());
    }
    // Checked before the first byte is written, so arguments and folder never reach another user's
    // process.
    if (!peer_is_same_user(fd.fd)) return std::unexpected(std::string("the running copy belongs to another user"));
    if (!write_all(fd.fd, message)) return std::unexpected(last_error());
    return {};
}

std::expected<void, std::string> listen(Native& native, const std::string& identifier) {
    auto path = socket_path(identifier);
    if (!path) return std::unexpected(path.error());
    auto address = socket_address(*path);
    if (!address) return std::unexpected(address.error());
    ::unlink(path->c_str());  // left behind by a copy that ended without cleaning up; we hold the lock
    // Non-blocking, so that accept4 in receive fails at once when no connection is pending.
    Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.fd < 0) return std::unexpected(last_error());
    // The mode is set between bind and listen because connections are refused until listen is
    // called.
    if (::bind(listener.fd, reinterpret_cast<sockaddr*>(&*address), sizeof *address) != 0 ||
        ::chmod(path->c_str(), 0600) != 0 || ::listen(listener.fd, 8) != 0) {
        return std::unexpected(last_error());
    }
    // Stored only after every step has worked; until then native has no listener and its
    // destructor leaves the path alone. The swap leaves -1 in the local, so its destructor closes
    // nothing.
    native.socket_path = *path;
    std::swap(native.listener.fd, listener.fd);
    return {};
}

std::optional<NativeWaitable> waitable(const Native& native) {
    if (native.listener.fd < 0) return std::nullopt;
    return native.listener.fd;
}

std::expected<std::string, std::string> receive(Native& native, std::size_t limit) {
    Fd fd(::accept4(native.listener.fd, nullptr, nullptr, SOCK_CLOEXEC));
    if (fd.fd < 0) return std::unexpected(last_error());
    if (!peer_is_same_user(fd.fd)) return std::unexpected(std::string("hand-over from another user refused"));
    std::string data;
    char buffer[4096];
    // The last chunk may carry bytes past the line feed; parse_hand_over drops them. A timeout or
    // an early close also ends the loop and returns what has arrived, possibly nothing, as a
    // success.
    while (data.size() < limit && data.find('\n') == std::string::npos) {
        pollfd p{fd.fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) break;  // a silent peer cannot hold the main thread
        // Asking for no more than the room left keeps the limit exact: with 65000 of 65536 bytes
        // held, at most 536 are read.
        ssize_t n = ::recv(fd.fd, buffer, std::min(sizeof buffer, limit - data.size()), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

}  // namespace single_instance_os
}  // namespace tinkerly::desktop
