// Files on Linux: open, write, fsync.
#include "platform/files/file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/process/process.hpp"

namespace tinkerly::platform {

std::expected<OutputFile, std::string> OutputFile::create(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(os_error_text(errno));
    return OutputFile(fd);
}

std::expected<OutputFile, std::string> OutputFile::create_new_private(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0) return std::unexpected(os_error_text(errno));
    return OutputFile(fd);
}

std::expected<OutputFile, CreateNewError> OutputFile::create_new(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(CreateNewError{errno == EEXIST, os_error_text(errno)});
    return OutputFile(fd);
}

std::expected<std::filesystem::path, std::string> create_private_folder(const std::filesystem::path& parent,
                                                                        std::string_view prefix) {
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(os_error_text(errno));
    return std::filesystem::path(pattern);
}

std::expected<void, std::string> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(os_error_text(errno));
    return {};
}

std::expected<void, std::string> OutputFile::close() {
    const int fd = static_cast<int>(std::exchange(handle_, -1));
    // Linux releases the descriptor even when close is interrupted, so that is no failure.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return std::unexpected(os_error_text(errno));
    return {};
}

std::expected<void, std::string> OutputFile::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(os_error_text(errno));
        if (n == 0) return std::unexpected(os_error_text(EIO));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::expected<void, std::string> OutputFile::sync() {
    if (::fsync(static_cast<int>(handle_)) != 0) return std::unexpected(os_error_text(errno));
    return {};
}

std::expected<InputFile, std::string> InputFile::open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(os_error_text(errno));
    return InputFile(fd);
}

InputFile::~InputFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::expected<std::size_t, std::string> InputFile::read(char* into, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(handle_), into, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(os_error_text(errno));
        return static_cast<std::size_t>(n);
    }
}

}  // namespace tinkerly::platform
