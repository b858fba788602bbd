// The Windows half: who may open the hand-over pipe, and a later start that never finishes its message.
#include <gtest/gtest.h>

#include "desktop/single_instance.hpp"
#include "tests/support/access_list_win.hpp"

namespace tinkerly::desktop {
namespace {

using platform::win::Handle;

std::wstring own_sid() { return platform::win::own_user_sid().value_or(L"?"); }

// The pipe of a copy of this user in this session.
std::wstring pipe_for(const std::string& identifier) {
    DWORD session = 0;
    ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
    return L"\\\\.\\pipe\\" + std::wstring(identifier.begin(), identifier.end()) + L"." + own_sid() + L"." +
           std::to_wstring(session);
}

std::string identifier_for(const char* name) {
    return "com.example.siw-" + std::to_string(::GetCurrentProcessId()) + "-" + name;
}

TEST(SingleInstanceWin, OnlyThisUserMayOpenTheHandOverPipe) {
    const std::string id = identifier_for("acl");
    auto first = SingleInstance::acquire(id, {});
    ASSERT_TRUE(first.has_value()) << first.error();
    Handle client(::CreateFileW(pipe_for(id).c_str(), READ_CONTROL, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(client) << ::GetLastError();

    auto allowed = tinkerly::testing::sole_allowed_user(client.get());
    ASSERT_TRUE(allowed.has_value()) << allowed.error();
    EXPECT_EQ(*allowed, own_sid());
}

TEST(SingleInstanceWin, SilentLaterStartCannotHoldTheRunningCopy) {
    const std::string id = identifier_for("silent");
    auto first = SingleInstance::acquire(id, {});
    ASSERT_TRUE(first.has_value()) << first.error();
    // Connected, half a message, and then nothing while the pipe stays open.
    Handle client(::CreateFileW(pipe_for(id).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(client) << ::GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(client.get(), "{\"args\":[\"a\"", 12, &written, nullptr));
    ASSERT_EQ(::WaitForSingleObject(*first->waitable(), 5000), WAIT_OBJECT_0);
    auto start = first->accept_second_start();
    ASSERT_TRUE(start.has_value()) << start.error();
    EXPECT_TRUE(start->args.empty());

    // The listener is ready for the next start.
    auto next = SingleInstance::acquire(id, {{"tinkerly", "again"}, "C:\\"});
    ASSERT_TRUE(next.has_value()) << next.error();
    ASSERT_EQ(::WaitForSingleObject(*first->waitable(), 5000), WAIT_OBJECT_0);
    auto again = first->accept_second_start();
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(again->args, (std::vector<std::string>{"tinkerly", "again"}));
}

}  // namespace
}  // namespace tinkerly::desktop
