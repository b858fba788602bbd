// The stand-in service's named pipe on Windows: its access list lets the current user in and nobody else.
#include <gtest/gtest.h>

#include <string>

#include "tests/bridge/service_address.hpp"
#include "tools/standin-service/standin.hpp"

// After Asio, which must include winsock2.h before windows.h does.
#include "tests/support/access_list_win.hpp"

using namespace tinkerly;

namespace {

TEST(StandinPipe, OnlyTheCurrentUserMayOpenIt) {
    tinkerly::testing::ServiceAddress address;
    standin::Service service(address.path());
    ASSERT_TRUE(service.start());
    asio::io_context io;
    auto stream = address.connector()->connect(io.get_executor());
    ASSERT_TRUE(stream.has_value()) << stream.error().text;

    auto allowed = tinkerly::testing::sole_allowed_user(stream->native_handle());
    ASSERT_TRUE(allowed.has_value()) << allowed.error();
    EXPECT_EQ(*allowed, platform::win::own_user_sid().value_or(L"?"));
    platform::pipe::end_stream(*stream);
}

}  // namespace
