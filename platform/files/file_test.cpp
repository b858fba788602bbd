#include "platform/files/file.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/process/process.hpp"

namespace tinkerly::platform {
namespace {

std::filesystem::path scratch(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("tinkerly-file-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
    return dir / path_from_utf8(name);
}

std::string read_back(const std::filesystem::path& path) {
    auto in = InputFile::open(path);
    EXPECT_TRUE(in.has_value()) << (in ? "" : in.error());
    std::string out;
    char buffer[5];  // small, so reads are repeated
    for (;;) {
        auto n = in->read(buffer, sizeof buffer);
        if (!n || *n == 0) break;
        out.append(buffer, *n);
    }
    return out;
}

// Bytes come back as written: no line end is turned into CR LF (text mode) and no byte is lost, under a name
// that is not ASCII; the file can be renamed once closed.
TEST(Files, BytesRoundTripUnderAUtf8Name) {
    const std::string bytes = std::string("a\nb\r\nc\x1a\0\xff", 10) + std::string(70000, '\n');
    const auto path = scratch("Zo\xc3\xab.bin");
    auto out = OutputFile::create(path);
    ASSERT_TRUE(out.has_value()) << out.error();
    ASSERT_TRUE(out->write_all(bytes).has_value());
    ASSERT_TRUE(out->sync().has_value());
    ASSERT_TRUE(out->close().has_value());
    EXPECT_EQ(std::filesystem::file_size(path), bytes.size());
    EXPECT_EQ(read_back(path), bytes);

    const auto renamed = path.parent_path() / "renamed.bin";
    std::filesystem::rename(path, renamed);
    EXPECT_EQ(read_back(renamed), bytes);
    std::filesystem::remove_all(path.parent_path());
}

// A new file never replaces one: a taken name answers `exists` and keeps its bytes; other failures do not.
TEST(Files, CreateNewNeverReplaces) {
    const auto path = scratch("new.bin");
    auto first = OutputFile::create_new(path);
    ASSERT_TRUE(first.has_value()) << first.error().text;
    ASSERT_TRUE(first->write_all("a\r\nb\n").has_value());
    ASSERT_TRUE(first->close().has_value());

    auto again = OutputFile::create_new(path);
    ASSERT_FALSE(again.has_value());
    EXPECT_TRUE(again.error().exists) << again.error().text;
    EXPECT_EQ(read_back(path), "a\r\nb\n");

    auto nowhere = OutputFile::create_new(path.parent_path() / "missing" / "new.bin");
    ASSERT_FALSE(nowhere.has_value());
    EXPECT_FALSE(nowhere.error().exists);
    EXPECT_NE(nowhere.error().text.find("(os error "), std::string::npos) << nowhere.error().text;
    std::filesystem::remove_all(path.parent_path());
}

TEST(Files, MissingFileIsAnOsErrorText) {
    auto in = InputFile::open(scratch("absent"));
    ASSERT_FALSE(in.has_value());
    EXPECT_NE(in.error().find("(os error "), std::string::npos) << in.error();
}

}  // namespace
}  // namespace tinkerly::platform
