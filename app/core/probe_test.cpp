#include "app/core/probe.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <type_traits>
#include <vector>

#include "platform/process/process.hpp"

#include "app/core/bundle_path.hpp"

namespace tinkerly::core {
namespace {

// The switch is compared as a whole argument, so a different case, an attached value, a single
// dash or a leading space each make it an ordinary argument.
TEST(A11yStatusProbe, OnlyTheExactSwitchSelectsTheProbe) {
    struct Case {
        std::vector<std::string_view> args;
        bool probe;
    };
    const Case cases[] = {
        {{"tinkerly", "--a11y-status"}, true},
        {{"tinkerly", "--verbose", "x", "--a11y-status"}, true},
        {{"--a11y-status"}, true},  // the program path itself counts as an argument
        {{"tinkerly"}, false},
        {{"tinkerly", "--A11Y-STATUS"}, false},
        {{"tinkerly", "--a11y-status=1"}, false},
        {{"tinkerly", "-a11y-status"}, false},
        {{"tinkerly", " --a11y-status"}, false},
    };
    for (const auto& c : cases) {
        // The last argument labels a failure, so every case needs at least one.
        EXPECT_EQ(wants_a11y_status(c.args), c.probe) << c.args.back();
    }
}

TEST(A11yStatusProbe, LineIsCompactPathFirstAndEscaped) {
    EXPECT_EQ(a11y_status_line("/opt/tinkerly/tinkerly"), "{\"path\":\"/opt/tinkerly/tinkerly\",\"trusted\":true}\n");
    EXPECT_EQ(a11y_status_line(""), "{\"path\":\"\",\"trusted\":true}\n");
    EXPECT_EQ(a11y_status_line("C:\\Program Files\\Tink \"erly\"\\t.exe"),
              "{\"path\":\"C:\\\\Program Files\\\\Tink \\\"erly\\\"\\\\t.exe\",\"trusted\":true}\n");
    // A name that is not UTF-8 (only Linux has such names; Windows names are UTF-16) becomes U+FFFD instead
    // of failing; other names come out as UTF-8 on both systems.
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
        EXPECT_EQ(a11y_status_line("/tmp/\xff.exe"), "{\"path\":\"/tmp/\xEF\xBF\xBD.exe\",\"trusted\":true}\n");
    }
    EXPECT_EQ(a11y_status_line(platform::path_from_utf8("C:\\Zo\xc3\xab.exe")),
              "{\"path\":\"C:\\\\Zo\xc3\xab.exe\",\"trusted\":true}\n");
}

// The search goes from the executable upwards, so Inner.app wins over Outer.app. With no match the
// executable's path comes back unchanged, and an empty path stays empty.
TEST(BundlePath, NearestFolderWithTheAppExtensionWins) {
    struct Case {
        const char* executable;
        const char* expected;
    };
    const Case cases[] = {
        {"/opt/tinkerly/tinkerly", "/opt/tinkerly/tinkerly"},
        {"/Applications/Tinkerly.app/Contents/MacOS/tinkerly", "/Applications/Tinkerly.app"},
        {"/a/Outer.app/Inner.app/bin/t", "/a/Outer.app/Inner.app"},
        {"/a/tool.app", "/a/tool.app"},           // the executable itself first
        {"/a/.app/bin/t", "/a/.app/bin/t"},       // the dot first does not count
        {"/a/X.App/bin/t", "/a/X.App/bin/t"},     // case-sensitive
        {"/a/x.apps/bin/t", "/a/x.apps/bin/t"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bundle_path_of(c.executable).string(), c.expected) << c.executable;
    }
}

// A folder name outside the system's code page (any name on Windows can be one) is kept, not refused.
TEST(BundlePath, FolderNamesOutsideTheCodePage) {
    const auto plain = platform::path_from_utf8("/Пользователь/日本/bin/t");
    EXPECT_EQ(platform::to_utf8(bundle_path_of(plain)), "/Пользователь/日本/bin/t");
    const auto bundle = platform::path_from_utf8("/Пользователь/Тинкерли.app/bin/t");
    EXPECT_EQ(platform::to_utf8(bundle_path_of(bundle)), "/Пользователь/Тинкерли.app");
}

TEST(BundlePath, RunningExecutableIsCanonical) {
    auto path = app_bundle_path();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(path.is_absolute());
    // canonical throws for a path that does not exist, so this also requires a real file or
    // folder.
    EXPECT_EQ(path, std::filesystem::canonical(path));
}

}  // namespace
}  // namespace tinkerly::core
