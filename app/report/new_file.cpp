#include "app/report/new_file.hpp"

#include <algorithm>

#include "platform/process/process.hpp"

namespace tinkerly::report {
namespace {

std::expected<void, FileError> write_all(FileSeam::NewFile& file, std::string_view bytes) {
    while (!bytes.empty()) {
        auto written = file.write(bytes);
        if (!written) {
            if (written.error().kind == FileError::interrupted) continue;
            return std::unexpected(written.error());
        }
        if (*written == 0) return std::unexpected(FileError{FileError::other, "failed to write whole buffer"});
        bytes.remove_prefix(std::min(*written, bytes.size()));
    }
    return {};
}

}  // namespace

std::pair<std::string_view, std::optional<std::string_view>> split_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, std::nullopt};
    return {name.substr(0, dot), name.substr(dot + 1)};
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
        auto file = files.create_new(path);
        if (!file) {
            if (file.error().kind == FileError::exists) continue;
            return std::unexpected(file.error().text);
        }
        auto done = write_all(**file, bytes);
        if (done) done = (*file)->close();
        if (!done) {
            // A truncated report reads as a whole one until it is opened, so it must not stay.
            file->reset();
            files.remove(path);
            return std::unexpected(done.error().text);
        }
        return path;
    }
}

}  // namespace tinkerly::report
