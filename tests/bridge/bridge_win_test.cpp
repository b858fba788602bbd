// The stand-in service's named pipe on Windows: its access list lets the current user in and nobody else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/bridge/service_address.hpp"
#include "tools/standin-service/standin.hpp"

// After Asio, which must include winsock2.h before windows.h does.
#include <windows.h>
#include <aclapi.h>

using namespace tinkerly;

namespace {

std::vector<char> current_user() {
    HANDLE token = nullptr;
    EXPECT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<char> buffer(size);
    EXPECT_TRUE(::GetTokenInformation(token, TokenUser, buffer.data(), size, &size));
    ::CloseHandle(token);
    return buffer;
}

TEST(StandinPipe, OnlyTheCurrentUserMayOpenIt) {
    tinkerly::testing::ServiceAddress address;
    standin::Service service(address.path());
    ASSERT_TRUE(service.start());
    asio::io_context io;
    auto stream = address.connector()->connect(io.get_executor());
    ASSERT_TRUE(stream.has_value()) << stream.error().text;

    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(::GetSecurityInfo(stream->native_handle(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr);
    ASSERT_EQ(dacl->AceCount, 1);
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, 0, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    const auto user = current_user();
    EXPECT_TRUE(::EqualSid(&allowed->SidStart, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid));
    ::LocalFree(descriptor);
    platform::pipe::end_stream(*stream);
}

}  // namespace
