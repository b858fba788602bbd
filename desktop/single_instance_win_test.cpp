// The Windows half: who may open the hand-over pipe, and a later start that never finishes its message.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "desktop/single_instance.hpp"

namespace tinkerly::desktop {
namespace {

struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() {
        if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
};

std::wstring own_sid() {
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    Handle owned(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    wchar_t* text = nullptr;
    ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text);
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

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
    ASSERT_NE(client.h, INVALID_HANDLE_VALUE) << ::GetLastError();

    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(::GetSecurityInfo(client.h, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                nullptr, &descriptor),
              ERROR_SUCCESS);
    ASSERT_NE(dacl, nullptr);
    EXPECT_EQ(dacl->AceCount, 1);
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, 0, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    wchar_t* sid = nullptr;
    ASSERT_TRUE(::ConvertSidToStringSidW(&allowed->SidStart, &sid));
    EXPECT_EQ(std::wstring(sid), own_sid());
    ::LocalFree(sid);
    ::LocalFree(descriptor);
}

TEST(SingleInstanceWin, SilentLaterStartCannotHoldTheRunningCopy) {
    const std::string id = identifier_for("silent");
    auto first = SingleInstance::acquire(id, {});
    ASSERT_TRUE(first.has_value()) << first.error();
    // Connected, half a message, and then nothing while the pipe stays open.
    Handle client(::CreateFileW(pipe_for(id).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(client.h, INVALID_HANDLE_VALUE) << ::GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(client.h, "{\"args\":[\"a\"", 12, &written, nullptr));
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
