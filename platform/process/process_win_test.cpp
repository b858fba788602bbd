// The Windows program starter's handle rule, which only Windows has.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/win32.hpp"
#include "platform/process/process.hpp"
#include "platform/process/process_os.hpp"

namespace tinkerly::platform {
namespace {

using win::Handle;

struct Pipe {
    Handle read, write;
};

Pipe inheritable_pipe() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    EXPECT_TRUE(::CreatePipe(&read, &write, &inherit, 0));
    return {Handle(read), Handle(write)};
}

// A child started while another pipe's write end is open and inheritable (another thread capturing its own
// child) does not hold that end: once this process closes it, the other pipe has ended, while the child
// still runs.
TEST(StartProcess, ChildInheritsOnlyItsStandardHandles) {
    Pipe other = inheritable_pipe();
    Pipe input = inheritable_pipe();
    ::SetHandleInformation(input.write.get(), HANDLE_FLAG_INHERIT, 0);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle null(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                              nullptr));
    ASSERT_TRUE(null) << ::GetLastError();

    // cmd.exe reads commands from its standard input until that ends, so it lives until input.write closes.
    const auto cmd = windows_tool_path("cmd.exe");
    auto started = os::start_process({cmd.wstring(), L"cmd.exe", os::environment_block({}), true, input.read.get(),
                                      null.get(), null.get()});
    ASSERT_TRUE(started.has_value()) << os_error_text(static_cast<int>(started.error()));
    Handle child(*started);

    other.write.reset();
    DWORD available = 0;
    EXPECT_FALSE(::PeekNamedPipe(other.read.get(), nullptr, 0, nullptr, &available, nullptr));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    EXPECT_EQ(::WaitForSingleObject(child.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    input.write.reset();
    EXPECT_EQ(::WaitForSingleObject(child.get(), 30000), static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
}  // namespace tinkerly::platform
