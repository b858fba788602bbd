// Linux file calls for write_new_file: only the call and the conversion of errno live here.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "app/report/new_file.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::report {
namespace {

// Takes the error number by value, so errno is read at the call site before the text lookup can
// change it.
FileError file_error(int error) {
    const FileError::Kind kind = error == EEXIST ? FileError::exists
                                 : error == EINTR ? FileError::interrupted
                                                  : FileError::other;
    return FileError{kind, platform::os_error_text(error)};
}

class LinuxFile final : public FileSeam::NewFile {
public:
    explicit LinuxFile(int fd) : fd_(fd) {}
    ~LinuxFile() override {
        // After close() fd_ is -1 and nothing happens here; a second ::close could hit a
        // descriptor the process has since reused.
        if (fd_ >= 0) ::close(fd_);
    }
    LinuxFile(const LinuxFile&) = delete;
    LinuxFile& operator=(const LinuxFile&) = delete;

    std::expected<std::size_t, FileError> write(std::string_view bytes) override {
        // ::write may accept fewer bytes than given, so the count tells the caller where to go on.
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) return std::unexpected(file_error(errno));
        return static_cast<std::size_t>(n);
    }

    std::expected<void, FileError> close() override {
        const int fd = fd_;
        // Cleared before the call, so a failing close is not repeated by the destructor.
        fd_ = -1;
        // Linux releases the descriptor even when close is interrupted, so that is no failure to repeat.
        if (::close(fd) != 0 && errno != EINTR) return std::unexpected(file_error(errno));
        return {};
    }

private:
    int fd_;
};

class LinuxFiles final : public FileSeam {
public:
    std::expected<std::unique_ptr<NewFile>, FileError> create_new(const std::filesystem::path& path) override {
        // O_EXCL with O_CREAT makes the kernel refuse an existing path with EEXIST, in one step.
        // O_CLOEXEC keeps the descriptor out of programs started meanwhile, and the umask narrows
        // 0666.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return std::unexpected(file_error(errno));
        return std::make_unique<LinuxFile>(fd);
    }

    void remove(const std::filesystem::path& path) override { ::unlink(path.c_str()); }
};

}  // namespace

std::shared_ptr<FileSeam> system_files() {
    static const auto files = std::make_shared<LinuxFiles>();
    return files;
}

}  // namespace tinkerly::report
