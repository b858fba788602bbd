// Known folders on Windows: SHGetKnownFolderPath.
#include "platform/folders/folders.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/process/process.hpp"

namespace tinkerly::platform {
namespace {

constexpr const wchar_t* kApplicationIdentifier = L"com.tinkerly.app";

// KF_FLAG_CREATE makes a missing folder, as a fresh account may not have Downloads yet.
std::expected<std::filesystem::path, std::string> known_folder(const KNOWNFOLDERID& id) {
    wchar_t* path = nullptr;
    HRESULT hr = ::SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path);
    if (FAILED(hr)) {
        ::CoTaskMemFree(path);
        return std::unexpected(os_error_text(static_cast<int>(HRESULT_CODE(hr))));
    }
    std::filesystem::path folder(path);
    ::CoTaskMemFree(path);
    return folder;
}

}  // namespace

std::expected<std::filesystem::path, std::string> downloads_dir() { return known_folder(FOLDERID_Downloads); }

std::expected<std::filesystem::path, std::string> app_data_dir() {
    auto roaming = known_folder(FOLDERID_RoamingAppData);
    if (!roaming) return roaming;
    return *roaming / kApplicationIdentifier;
}

}  // namespace tinkerly::platform
