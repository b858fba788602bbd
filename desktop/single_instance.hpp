#pragma once
// One running copy per user. The running copy holds a per-user lock and listens on a per-user channel, on
// which a later start hands over its arguments and working folder before it ends. Both sides check that the
// peer runs as the same user. The lock and the channel are the system's (single_instance_linux.cpp,
// single_instance_win.cpp); the hand-over message is shared (single_instance.cpp).
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tinkerly::desktop {

// What the main loop waits on for a hand-over: a readable file descriptor on Linux, a signalled event HANDLE
// on Windows.
#ifdef _WIN32
using NativeWaitable = void*;
#else
using NativeWaitable = int;
#endif

struct SecondStart {
    std::vector<std::string> args;
    std::string cwd;
};

// The hand-over as it crosses the channel: one line of JSON. A longer message is cut at the limit and read as
// far as it parses; fields of the wrong type are left empty.
inline constexpr std::size_t kMaxHandOverBytes = 64 * 1024;
std::string hand_over_message(const SecondStart& start);
SecondStart parse_hand_over(std::string_view message);

#ifndef _WIN32
// The per-user folder for our sockets: $XDG_RUNTIME_DIR, else /tmp/tinkerly-<uid> (created with mode 0700).
std::expected<std::filesystem::path, std::string> user_runtime_dir();
#endif

namespace single_instance_os {
struct Native;
struct NativeDeleter {
    void operator()(Native* native) const;
};
}  // namespace single_instance_os

class SingleInstance {
public:
    enum class Role { primary, secondary };

    // Takes the lock for `identifier`. When another copy holds it, hands `start` over to that copy and
    // answers Role::secondary; the caller then ends with code 0.
    static std::expected<SingleInstance, std::string> acquire(const std::string& identifier, const SecondStart& start);

    SingleInstance(SingleInstance&& other) noexcept = default;
    SingleInstance& operator=(SingleInstance&&) = delete;
    ~SingleInstance();

    Role role() const { return role_; }
    // The primary copy's listener, ready when a later start has reached it; none for a secondary copy or
    // after release(). Call accept_second_start() once each time it is ready.
    std::optional<NativeWaitable> waitable() const;

    // Takes one pending hand-over and reads it (bounded in size and time); fails for a peer of another user,
    // and at once when none is pending.
    std::expected<SecondStart, std::string> accept_second_start() const;

    // Gives up the lock and the listener, so that a copy started next becomes the primary (used by restart).
    void release();

private:
    using NativePtr = std::unique_ptr<single_instance_os::Native, single_instance_os::NativeDeleter>;
    SingleInstance(Role role, NativePtr native) : role_(role), native_(std::move(native)) {}
    Role role_;
    NativePtr native_;
};

}  // namespace tinkerly::desktop
