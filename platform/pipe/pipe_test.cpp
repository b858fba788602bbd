#include "platform/pipe/pipe.hpp"

#include <gtest/gtest.h>

namespace tinkerly::platform::pipe {
namespace {

// A server may be our own user or the system's; anyone else, and a user the system could not name, is refused.
TEST(PipePeer, OnlyOurUserOrTheSystemServes) {
    const PeerIdentity own{"us"};
    const PeerIdentity system = system_identity();
    const struct {
        PeerIdentity peer, own;
        bool allowed;
    } cases[] = {
        {own, own, true},
        {system, own, true},
        {{"someone else"}, own, false},
        {{""}, {""}, false},
        {{"US"}, own, false},
    };
    for (const auto& c : cases) EXPECT_EQ(peer_allowed(c.peer, c.own), c.allowed) << c.peer.user;
}

TEST(PipeError, BusyIsTheSystemsBusyCodeOnly) {
    EXPECT_TRUE(pipe_error(busy_code()).busy());
    EXPECT_FALSE(pipe_error(not_running_code()).busy());
    EXPECT_NE(pipe_error(not_running_code()).text.find("(os error "), std::string::npos);
}

}  // namespace
}  // namespace tinkerly::platform::pipe
