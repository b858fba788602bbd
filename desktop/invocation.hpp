#pragma once
// One call of the page as the framework hands it to the command dispatcher.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "desktop/app_handle.hpp"
#include "desktop/channel.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::desktop {

// Answers the page's pending call exactly once; later answers are ignored. Any thread.
class Responder {
public:
    virtual ~Responder() = default;
    virtual void resolve(const Json& value) = 0;
    virtual void reject(const std::string& error) = 0;
};

// How a progress channel travels inside the arguments: {"__channel__": <id>}.
inline constexpr const char* kChannelKey = "__channel__";

struct Invocation {
    std::string command;
    Json args = Json::object();
    std::string window_label;
    std::shared_ptr<Responder> responder;
    // Makes the core's end of the page's channel with that id.
    std::function<ChannelPtr(std::uint64_t)> open_channel;
    std::shared_ptr<AppHandle> app;
};

}  // namespace tinkerly::desktop
