#pragma once
// Files that are only ever added, never replaced: the report's PDF and JSON text in Downloads.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tinkerly::report {

struct FileError {
    enum Kind { exists, interrupted, other };
    Kind kind = other;
    std::string text;  // the system's description of the error
};

// The system's file calls, one each. An implementation only makes the call and converts its result;
// write_new_file decides what follows from it.
class FileSeam {
public:
    class NewFile {
    public:
        virtual ~NewFile() = default;  // closes the file when close() was not called
        // Writes some of the bytes and answers how many.
        virtual std::expected<std::size_t, FileError> write(std::string_view bytes) = 0;
        virtual std::expected<void, FileError> close() = 0;
    };

    virtual ~FileSeam() = default;
    // Creates the file for writing only when nothing stands at the path yet; shared for reading, writing and
    // deleting.
    virtual std::expected<std::unique_ptr<NewFile>, FileError> create_new(const std::filesystem::path& path) = 0;
    // Best effort: a file that cannot be removed stays.
    virtual void remove(const std::filesystem::path& path) = 0;
};

// Stem and extension of a file name: the extension is the text after the last "." when that dot is not the first
// character ("..", ".notes" and names without a dot have none).
std::pair<std::string_view, std::optional<std::string_view>> split_extension(std::string_view name);

// The system's files.
std::shared_ptr<FileSeam> system_files();

// Creates folder/name, or "stem (1).ext", "stem (2).ext" ... when taken, and writes all bytes. Answers the path.
// A file that cannot be written in full is removed again, so a failure leaves no partial file behind.
std::expected<std::filesystem::path, std::string> write_new_file(FileSeam& files, const std::filesystem::path& folder,
                                                                 std::string_view name, std::string_view bytes);

}  // namespace tinkerly::report
