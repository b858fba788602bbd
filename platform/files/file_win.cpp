// Files on Windows: CreateFileW, WriteFile, FlushFileBuffers. A handle has no text mode, so bytes stay bytes.
#include "platform/files/file.hpp"

#include <algorithm>
#include <random>
#include <utility>

#include "platform/base/win32.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::platform {
namespace {

HANDLE as_handle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
std::intptr_t from_handle(HANDLE h) { return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(h); }
std::string last_error() { return os_error_text(static_cast<int>(::GetLastError())); }
constexpr DWORD kChunk = 1u << 30;

std::expected<std::wstring, std::string> own_user_sid() {
    auto sid = win::own_user_sid();
    if (!sid) return std::unexpected(os_error_text(static_cast<int>(sid.error())));
    return *sid;
}

}  // namespace

std::expected<std::filesystem::path, std::string> create_private_folder(const std::filesystem::path& parent,
                                                                        std::string_view prefix) {
    auto sid = own_user_sid();
    if (!sid) return std::unexpected(sid.error());
    // Protected (no inherited entries), one entry: full access for our user, passed on to what is made inside.
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + *sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return std::unexpected(last_error());
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    std::random_device random;
    std::expected<std::filesystem::path, std::string> result = std::unexpected(os_error_text(ERROR_ALREADY_EXISTS));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto folder = parent / (path_from_utf8(prefix).wstring() + std::to_wstring(random()));
        if (::CreateDirectoryW(folder.c_str(), &attributes)) {
            result = folder;
            break;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            result = std::unexpected(last_error());
            break;
        }
    }
    ::LocalFree(descriptor);
    return result;
}

std::expected<void, std::string> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return std::unexpected(last_error());
    return {};
}

std::expected<OutputFile, std::string> OutputFile::create_new_private(const std::filesystem::path& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error());
    return OutputFile(from_handle(h));
}

std::expected<OutputFile, CreateNewError> OutputFile::create_new(const std::filesystem::path& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        return std::unexpected(CreateNewError{code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS,
                                              os_error_text(static_cast<int>(code))});
    }
    return OutputFile(from_handle(h));
}

std::expected<OutputFile, std::string> OutputFile::create(const std::filesystem::path& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error());
    return OutputFile(from_handle(h));
}

std::expected<void, std::string> OutputFile::close() {
    const std::intptr_t h = std::exchange(handle_, -1);
    if (h != -1 && !::CloseHandle(as_handle(h))) return std::unexpected(last_error());
    return {};
}

std::expected<void, std::string> OutputFile::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kChunk));
        if (!::WriteFile(as_handle(handle_), bytes.data(), chunk, &written, nullptr)) return std::unexpected(last_error());
        if (written == 0) return std::unexpected(os_error_text(ERROR_WRITE_FAULT));
        bytes.remove_prefix(written);
    }
    return {};
}

std::expected<void, std::string> OutputFile::sync() {
    if (!::FlushFileBuffers(as_handle(handle_))) return std::unexpected(last_error());
    return {};
}

std::expected<InputFile, std::string> InputFile::open(const std::filesystem::path& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error());
    return InputFile(from_handle(h));
}

InputFile::~InputFile() {
    if (handle_ != -1) ::CloseHandle(as_handle(handle_));
}

std::expected<std::size_t, std::string> InputFile::read(char* into, std::size_t size) {
    DWORD n = 0;
    if (!::ReadFile(as_handle(handle_), into, static_cast<DWORD>(std::min<std::size_t>(size, kChunk)), &n, nullptr))
        return std::unexpected(last_error());
    return n;
}

}  // namespace tinkerly::platform
