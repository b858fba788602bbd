// Thread names on Windows: SetThreadDescription, looked up at run time (the tool chain's headers do not declare
// it). winpthreads' own names are not readable back, so the name is also kept in a plain per-thread buffer,
// which needs no destructor at thread exit.
#include "platform/thread/thread.hpp"

#include <windows.h>

#include <array>
#include <cstring>

namespace tinkerly::platform {
namespace {

thread_local std::array<char, 16> kept_name{};

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

SetThreadDescriptionFunction set_thread_description() {
    static const auto function = reinterpret_cast<SetThreadDescriptionFunction>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    return function;
}

}  // namespace

void name_this_thread(const std::string& name) {
    const std::string kept = name.substr(0, kept_name.size() - 1);
    kept_name.fill('\0');
    std::memcpy(kept_name.data(), kept.data(), kept.size());
    if (auto set = set_thread_description()) {
        std::wstring wide(kept.begin(), kept.end());
        set(::GetCurrentThread(), wide.c_str());
    }
}

std::string this_thread_name() { return kept_name.data(); }

}  // namespace tinkerly::platform
