#pragma once
// One running copy per user: an exclusive lock on a file in the user's runtime folder, and a Unix socket on
// which the running copy hears of later starts. Both sides check that the peer runs as the same user.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/json.hpp"

namespace tinkerly::desktop {

struct SecondStart {
    std::vector<std::string> args;
    std::string cwd;
};

// The per-user folder for our sockets: $XDG_RUNTIME_DIR, else /tmp/tinkerly-<uid> (created with mode 0700).
std::expected<std::filesystem::path, std::string> user_runtime_dir();

class SingleInstance {
public:
    enum class Role { primary, secondary };

    // Takes the lock for `identifier`. When another copy holds it, hands `start` over to that copy and
    // answers Role::secondary; the caller then ends with code 0.
    static std::expected<SingleInstance, std::string> acquire(const std::string& identifier, const SecondStart& start);

    SingleInstance(SingleInstance&& other) noexcept;
    SingleInstance& operator=(SingleInstance&&) = delete;
    ~SingleInstance();

    Role role() const { return role_; }
    // Listening socket of the primary copy (-1 otherwise); readable when a later start connects.
    int listen_fd() const { return listen_fd_; }

    // Accepts one pending connection and reads its hand-over (bounded); fails for a peer of another user.
    std::expected<SecondStart, std::string> accept_second_start() const;

    // Gives up the lock and the socket, so that a copy started next becomes the primary (used by restart).
    void release();

private:
    SingleInstance(Role role, int lock_fd, int listen_fd, std::filesystem::path socket_path)
        : role_(role), lock_fd_(lock_fd), listen_fd_(listen_fd), socket_path_(std::move(socket_path)) {}
    Role role_;
    int lock_fd_ = -1;
    int listen_fd_ = -1;
    std::filesystem::path socket_path_;
};

}  // namespace tinkerly::desktop
