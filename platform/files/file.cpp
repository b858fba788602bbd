// The half of files that is the same on every system: a file owns its handle (-1 once closed) and hands it
// on when moved.
#include "platform/files/file.hpp"

#include <utility>

namespace tinkerly::platform {

OutputFile::OutputFile(OutputFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        (void)close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

OutputFile::~OutputFile() { (void)close(); }

bool OutputFile::is_open() const { return handle_ != -1; }

InputFile::InputFile(InputFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

}  // namespace tinkerly::platform
