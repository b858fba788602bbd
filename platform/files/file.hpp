#pragma once
// Whole files written and read as bytes (never text mode), through the system's own calls.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tinkerly::platform {

// Why a new file could not be made: `exists` when something already stands at the path.
struct CreateNewError {
    bool exists = false;
    std::string text;  // the system's description
};

// A file made (or emptied) for writing. The destructor closes it; a file must be closed before it is renamed
// or removed, as Windows refuses both while it is open.
class OutputFile {
public:
    static std::expected<OutputFile, std::string> create(const std::filesystem::path& path);
    // Only when nothing stands at the path, not even a link; readable and runnable by its owner only (on
    // Windows through the folder's access list).
    static std::expected<OutputFile, std::string> create_new_private(const std::filesystem::path& path);
    // Only when nothing stands at the path, not even a link; others may read, write and delete it meanwhile
    // (mode 0666 less the umask on Linux).
    static std::expected<OutputFile, CreateNewError> create_new(const std::filesystem::path& path);
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    std::expected<void, std::string> write_all(std::string_view bytes);
    // Waits until the bytes are on the disk.
    std::expected<void, std::string> sync();
    // Closes the file; a failure here can mean the last bytes were lost.
    std::expected<void, std::string> close();
    bool is_open() const;

private:
    explicit OutputFile(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_;  // a descriptor or a HANDLE; -1 when closed
};

// A file opened for reading.
class InputFile {
public:
    static std::expected<InputFile, std::string> open(const std::filesystem::path& path);
    InputFile(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile& operator=(InputFile&&) = delete;
    ~InputFile();

    // Reads up to `size` bytes; 0 at the end of the file.
    std::expected<std::size_t, std::string> read(char* into, std::size_t size);

private:
    explicit InputFile(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_;
};

// Puts `from` in the place of `to` in one step, also while another thread or program has `to` open for
// reading through InputFile (Windows refuses to replace a file that is open without delete sharing).
std::expected<void, std::string> replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes a new folder "<prefix><random>" in `parent` that only this user may enter (mode 0700 on Linux, an
// access list with only the user's own entry on Windows).
std::expected<std::filesystem::path, std::string> create_private_folder(const std::filesystem::path& parent,
                                                                        std::string_view prefix);

}  // namespace tinkerly::platform
