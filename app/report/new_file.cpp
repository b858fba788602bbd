/*
 * Creates report files under names that are still free and answers where each one ended up.
 * write_new_file asks a FileSeam for a new file, tries numbered names while the current one is
 * taken, then writes and closes through the handle it got. The seam from system_files passes these
 * calls on to platform::OutputFile.
 */
#include "app/report/new_file.hpp"

#include <system_error>

#include "platform/process/process.hpp"

namespace tinkerly::report {
namespace {

class SystemFile final : public FileSeam::NewFile {
public:
    explicit SystemFile(platform::OutputFile file) : file_(std::move(file)) {}
    std::expected<void, std::string> write_all(std::string_view bytes) override { return file_.write_all(bytes); }
    std::expected<void, std::string> close() override { return file_.close(); }

private:
    platform::OutputFile file_;
};

class SystemFiles final : public FileSeam {
public:
    std::expected<std::unique_ptr<NewFile>, platform::CreateNewError> create_new(
        const std::filesystem::path& path) override {
        auto file = platform::OutputFile::create_new(path);
        if (!file) return std::unexpected(file.error());
        return std::make_unique<SystemFile>(std::move(*file));
    }
};

}  // namespace

// Both views point into the caller's name, so they last no longer than it does. "a.tar.gz" gives
// "a.tar" and "gz"; "a." gives an extension that is present but empty, so its dot survives in "a
// (1).".
std::pair<std::string_view, std::optional<std::string_view>> split_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, std::nullopt};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

std::shared_ptr<FileSeam> system_files() {
    static const auto files = std::make_shared<SystemFiles>();
    return files;
}

std::expected<std::filesystem::path, std::string> write_new_file(FileSeam& files, const std::filesystem::path& folder,
                                                                 std::string_view name, std::string_view bytes) {
    const auto [stem, extension] = split_extension(name);
    for (unsigned long long i = 0;; ++i) {
        std::string candidate(name);
        if (i > 0) {
            candidate = std::string(stem) + " (" + std::to_string(i) + ")";
            if (extension) candidate += "." + std::string(*extension);
        }
        const std::filesystem::path path = folder / platform::path_from_utf8(candidate);
        // Creating the file is also the test for a taken name, so no other program can slip in
        // between a check and the creation.
        auto file = files.create_new(path);
        if (!file) {
            if (file.error().exists) continue;
            return std::unexpected(file.error().text);
        }
        auto done = (*file)->write_all(bytes);
        // A failed close counts like a failed write, since buffered bytes can still be lost there.
        if (done) done = (*file)->close();
        if (!done) {
            // A truncated report reads as a whole one until it is opened, so it must not stay. Windows removes
            // only a closed file.
            file->reset();
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            return std::unexpected(done.error());
        }
        return path;
    }
}

}  // namespace tinkerly::report
