#pragma once
// Files that are only ever added, never replaced: the report's PDF and JSON text in Downloads.
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files/file.hpp"

namespace tinkerly::report {

// Where write_new_file makes its files: the system's (platform/files), or in tests the same with faults.
class FileSeam {
public:
    class NewFile {
    public:
        virtual ~NewFile() = default;  // closes the file when close() was not called
        virtual std::expected<void, std::string> write_all(std::string_view bytes) = 0;
        // A failure here can mean the last bytes were lost.
        virtual std::expected<void, std::string> close() = 0;
    };

    virtual ~FileSeam() = default;
    // Creates the file for writing, as bytes, only when nothing stands at the path yet.
    virtual std::expected<std::unique_ptr<NewFile>, platform::CreateNewError> create_new(
        const std::filesystem::path& path) = 0;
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
