#pragma once
// Windows only: what the Windows files of every facility share. The owner of one kernel handle, text between
// UTF-8 and the system's UTF-16, and the current user as access lists name it. Include it after the headers
// that must see the Winsock headers before <windows.h> (Asio's).
#include <windows.h>
#include <sddl.h>

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/base/utf16.hpp"

namespace tinkerly::platform::win {

// Owns one kernel handle. INVALID_HANDLE_VALUE, which some calls answer for "none", is kept as none.
class Handle {
public:
    explicit Handle(HANDLE h = nullptr) : h_(normal(h)) {}
    Handle(Handle&& other) noexcept : h_(other.release()) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    HANDLE release() { return std::exchange(h_, nullptr); }
    void reset(HANDLE h = nullptr) {
        if (h_) ::CloseHandle(h_);
        h_ = normal(h);
    }
    // For calls that answer a handle through a pointer.
    HANDLE* put() {
        reset();
        return &h_;
    }

private:
    static HANDLE normal(HANDLE h) { return h == INVALID_HANDLE_VALUE ? nullptr : h; }
    HANDLE h_;
};

// Owns a Win32 object that one function frees, such as Owned<HICON, ::DestroyIcon>.
template <auto Free>
struct FreeWith {
    template <typename H>
    void operator()(H h) const {
        Free(h);
    }
};
template <typename H, auto Free>
using Owned = std::unique_ptr<std::remove_pointer_t<H>, FreeWith<Free>>;

// The portable conversion (utf16.hpp, tested on every build) over Windows' wchar_t, which is UTF-16 there.
inline std::wstring widen(std::string_view utf8) {
    const std::u16string wide = utf16_from_utf8(utf8);
    return std::wstring(wide.begin(), wide.end());
}

inline std::string narrow(std::wstring_view utf16) {
    return utf8_from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}

// The SID text ("S-1-5-21-...") of the user a process runs as. A failure is the failed call's GetLastError.
inline std::expected<std::wstring, DWORD> process_user_sid(HANDLE process) {
    Handle token;
    if (!::OpenProcessToken(process, TOKEN_QUERY, token.put())) return std::unexpected(::GetLastError());
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return std::unexpected(::GetLastError());
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return std::unexpected(::GetLastError());
    Owned<wchar_t*, ::LocalFree> owned(text);
    return std::wstring(text);
}

inline std::expected<std::wstring, DWORD> own_user_sid() { return process_user_sid(::GetCurrentProcess()); }

// A security descriptor whose access list is protected (nothing inherited) and holds one entry: everything for
// that user, so nobody else may open what it guards.
using SecurityDescriptor = Owned<PSECURITY_DESCRIPTOR, ::LocalFree>;
inline std::expected<SecurityDescriptor, DWORD> user_only_descriptor(const std::wstring& sid) {
    const std::wstring sddl = L"D:P(A;;GA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return std::unexpected(::GetLastError());
    return SecurityDescriptor(descriptor);
}

}  // namespace tinkerly::platform::win
