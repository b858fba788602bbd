// The stand-in tools' system calls on Windows: the UTF-16 command line and environment, binary standard
// streams, MoveFileExW.
#include <windows.h>
// After windows.h.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/process/process.hpp"
#include "tools/windows/stand_in_system.hpp"

namespace tinkerly::tools::system {
namespace {

std::string narrow(const wchar_t* text) { return platform::to_utf8(std::filesystem::path(text)); }

}  // namespace

std::vector<std::string> arguments(int, char**) {
    int count = 0;
    wchar_t** list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; list && i < count; ++i) args.push_back(narrow(list[i]));
    if (list) ::LocalFree(list);
    return args;
}

void binary_standard_streams() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

std::optional<std::string> variable(const std::string& name) {
    const std::wstring wide = platform::path_from_utf8(name).wstring();
    DWORD size = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    size = ::GetEnvironmentVariableW(wide.c_str(), value.data(), size);
    value.resize(size);
    return narrow(value.c_str());
}

std::filesystem::path temporary_beside(const std::filesystem::path& file) {
    auto name = file;
    name += L"." + std::to_wstring(::GetCurrentProcessId());
    return name;
}

bool replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace tinkerly::tools::system
