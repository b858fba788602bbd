// Windows file calls for write_new_file: CreateFileW with CREATE_NEW, only the call and the conversion of
// GetLastError live here. The handle writes bytes as they are (no text mode).
#include <windows.h>

#include <algorithm>
#include <utility>

#include "app/report/new_file.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::report {
namespace {

FileError file_error(DWORD error) {
    // Both codes mean that the name is taken, so both become exists; no code maps to interrupted
    // here.
    const FileError::Kind kind =
        error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? FileError::exists : FileError::other;
    return FileError{kind, platform::os_error_text(static_cast<int>(error))};
}

class WindowsFile final : public FileSeam::NewFile {
public:
    explicit WindowsFile(HANDLE file) : file_(file) {}
    ~WindowsFile() override {
        if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
    }
    WindowsFile(const WindowsFile&) = delete;
    WindowsFile& operator=(const WindowsFile&) = delete;

    std::expected<std::size_t, FileError> write(std::string_view bytes) override {
        DWORD written = 0;
        // WriteFile takes a 32-bit length, so larger input is cut to 1 GiB before the cast. For 3
        // GiB one call reports at most 1 GiB written, and the caller has to pass the rest again.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(file_, bytes.data(), chunk, &written, nullptr)) return std::unexpected(file_error(::GetLastError()));
        return static_cast<std::size_t>(written);
    }

    std::expected<void, FileError> close() override {
        // The member is emptied first, so the destructor does not close the same handle again if
        // CloseHandle fails.
        HANDLE file = std::exchange(file_, INVALID_HANDLE_VALUE);
        if (!::CloseHandle(file)) return std::unexpected(file_error(::GetLastError()));
        return {};
    }

private:
    HANDLE file_;
};

class WindowsFiles final : public FileSeam {
public:
    std::expected<std::unique_ptr<NewFile>, FileError> create_new(const std::filesystem::path& path) override {
        // CREATE_NEW fails when the path exists, which makes check and creation one step. The
        // share flags let other programs read, write, rename or delete the file while this handle
        // is open.
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // CreateFileW signals failure with INVALID_HANDLE_VALUE, not null; the class uses the same
        // value for "nothing to close".
        if (file == INVALID_HANDLE_VALUE) return std::unexpected(file_error(::GetLastError()));
        return std::make_unique<WindowsFile>(file);
    }

    void remove(const std::filesystem::path& path) override { ::DeleteFileW(path.c_str()); }
};

}  // namespace

std::shared_ptr<FileSeam> system_files() {
    static const auto files = std::make_shared<WindowsFiles>();
    return files;
}

}  // namespace tinkerly::report
