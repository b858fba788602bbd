#pragma once
// A progress channel created by the page for one call. Messages arrive at the page in the order of send(),
// and all of them before the call's answer. send() may be called from any thread.
#include <memory>

#include "platform/base/json.hpp"

namespace tinkerly::desktop {

class Channel {
public:
    virtual ~Channel() = default;
    virtual void send(const Json& message) = 0;
};

using ChannelPtr = std::shared_ptr<Channel>;

}  // namespace tinkerly::desktop
