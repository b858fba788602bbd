#pragma once
// Windows tests: who an object's access list lets in, read back from an open handle to it.
#include "platform/base/win32.hpp"

#include <aclapi.h>

#include <expected>
#include <memory>
#include <string>

namespace tinkerly::testing {

// The SID text of the one user the object's access list allows, or what else the list holds.
inline std::expected<std::wstring, std::string> sole_allowed_user(HANDLE object) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (::GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                          &raw) != ERROR_SUCCESS)
        return std::unexpected("no access list could be read");
    platform::win::SecurityDescriptor descriptor(raw);
    if (!dacl) return std::unexpected("no access list: everyone may open it");
    if (dacl->AceCount != 1) return std::unexpected(std::to_string(dacl->AceCount) + " entries");
    void* ace = nullptr;
    if (!::GetAce(dacl, 0, &ace)) return std::unexpected("the entry cannot be read");
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) return std::unexpected("the entry does not allow");
    wchar_t* sid = nullptr;
    if (!::ConvertSidToStringSidW(&allowed->SidStart, &sid)) return std::unexpected("the entry's SID has no text");
    platform::win::SecurityDescriptor owned(sid);
    return std::wstring(sid);
}

}  // namespace tinkerly::testing
