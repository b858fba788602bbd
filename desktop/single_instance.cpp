/*
 * Decides whether this process becomes the running copy or hands its start over to one, and
 * converts that start to and from its message. acquire tries the lock first: the holder opens the
 * listener and keeps the native handle, while a later start sends one JSON line and keeps no
 * handle. Afterwards waitable and accept_second_start work through that handle alone, so once it
 * is null they answer with nothing or an error.
 */
#include "desktop/single_instance.hpp"

#include <chrono>
#include <thread>

#include "desktop/single_instance_os.hpp"
#include "platform/base/json.hpp"
#include "platform/base/json_read.hpp"

namespace tinkerly::desktop {

std::string hand_over_message(const SecondStart& start) {
    Json message = {{"args", start.args}, {"cwd", start.cwd}};
    return to_json_text(message) + "\n";
}

SecondStart parse_hand_over(std::string_view message) {
    message = message.substr(0, kMaxHandOverBytes);
    // Text that does not parse becomes a null value, which fails the object check below and gives
    // an empty start rather than an error.
    Json parsed = parse_json(message.substr(0, message.find('\n'))).value_or(Json());
    SecondStart start;
    if (!parsed.is_object()) return start;
    if (auto it = parsed.find("args"); it != parsed.end() && it->is_array()) {
        for (const auto& a : *it) {
            if (a.is_string()) start.args.push_back(a.get<std::string>());
        }
    }
    if (auto it = parsed.find("cwd"); it != parsed.end() && it->is_string()) start.cwd = it->get<std::string>();
    return start;
}

std::expected<SingleInstance, std::string> SingleInstance::acquire(const std::string& identifier,
                                                                   const SecondStart& start) {
    auto lock = single_instance_os::take_lock(identifier);
    if (!lock) return std::unexpected(lock.error());
    if (!*lock) {
        // Another copy runs: tell it, a few tries while it may still be setting up its listener.
        const std::string message = hand_over_message(start);
        std::expected<void, std::string> sent;
        // Twenty tries with 19 pauses of 100 ms, so the calling thread sleeps at most 1.9 seconds;
        // the last try's error is the one reported.
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            sent = single_instance_os::send_to_running_copy(identifier, message);
            if (sent) break;
        }
        if (!sent) return std::unexpected(sent.error());
        return SingleInstance(Role::secondary, nullptr);
    }
    // On failure the handle is still owned by the local lock, so returning destroys it and gives
    // up the lock.
    if (auto listening = single_instance_os::listen(**lock, identifier); !listening) {
        return std::unexpected(listening.error());
    }
    return SingleInstance(Role::primary, std::move(*lock));
}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release() { native_.reset(); }

std::optional<NativeWaitable> SingleInstance::waitable() const {
    if (!native_) return std::nullopt;
    return single_instance_os::waitable(*native_);
}

std::expected<SecondStart, std::string> SingleInstance::accept_second_start() const {
    if (!native_) return std::unexpected(std::string("this copy does not listen for later starts"));
    auto message = single_instance_os::receive(*native_, kMaxHandOverBytes);
    if (!message) return std::unexpected(message.error());
    return parse_hand_over(*message);
}

}  // namespace tinkerly::desktop
