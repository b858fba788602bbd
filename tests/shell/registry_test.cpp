#include "app/shell/registry.hpp"

#include <gtest/gtest.h>

#include "tests/shell/fakes.hpp"

namespace tinkerly::shell {
namespace {

// Mimics the output for a single value: blank line, long key name, indented value line, blank
// line, all with CRLF. Only the last word varies, so a failing row points at the number reading.
std::string query_output(const std::string& value_word) {
    return "\r\nHKEY_CURRENT_USER\\Software\\X\r\n    Flag    REG_DWORD    " + value_word + "\r\n\r\n";
}

TEST(DwordFromQueryOutput, ValueWords) {
    struct Case {
        std::string word;
        std::optional<std::uint32_t> value;
    };
    // Digits are hexadecimal with or without a prefix, so "+1a" is 1 * 16 + 10 = 26, and a
    // repeated prefix is skipped. 0xffffffff is the largest value that fits; 0x100000000 needs a
    // 33rd bit and gives nothing instead of wrapping to 0. A prefix or sign without digits, a
    // minus and a stray letter give nothing too.
    const Case cases[] = {
        {"0x0", 0u},           {"0x1", 1u},        {"0xffffffff", 4294967295u}, {"0xFFFFFFFF", 4294967295u},
        {"0x0x5", 5u},         {"+1a", 26u},       {"0x100000000", std::nullopt}, {"0x123456789", std::nullopt},
        {"0x", std::nullopt},  {"-1", std::nullopt}, {"0xg1", std::nullopt},      {"0x+", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dword_from_query_output(query_output(c.word)), c.value) << c.word;
    }
}

TEST(DwordFromQueryOutput, OutputShapes) {
    // LF-only lines read like CRLF ones.
    EXPECT_EQ(dword_from_query_output("\nK\n    Flag    REG_DWORD    0x2\n"), 2u);
    // A text value has no REG_DWORD line.
    EXPECT_EQ(dword_from_query_output("\r\nK\r\n    Flag    REG_SZ    0x1\r\n"), std::nullopt);
    EXPECT_EQ(dword_from_query_output(""), std::nullopt);
    EXPECT_EQ(dword_from_query_output("garbage without lines"), std::nullopt);
    // Only the first REG_DWORD line counts, even when a later one could be read.
    EXPECT_EQ(dword_from_query_output("A REG_DWORD zz\r\nB REG_DWORD 0x1\r\n"), std::nullopt);
    // The value is the line's last word, wherever REG_DWORD sits.
    EXPECT_EQ(dword_from_query_output("REG_DWORD\t0x7  \r\n"), 7u);
}

TEST(RegQueryDword, ThroughTheStandInTool) {
    test::StandInWindows windows({{"HKCU\\Software\\X", "Flag", "REG_DWORD", "0x1"},
                                  {"HKCU\\Software\\X", "Name", "REG_SZ", "0x1"}});
    EXPECT_EQ(reg_query_dword("HKCU\\Software\\X", "Flag"), 1u);
    // Name holds the same text as Flag and differs only in type, so this shows that the type
    // decides.
    EXPECT_EQ(reg_query_dword("HKCU\\Software\\X", "Name"), std::nullopt);
    EXPECT_EQ(reg_query_dword("HKCU\\Software\\X", "Missing"), std::nullopt);
    EXPECT_EQ(reg_query_dword("HKCU\\Software\\Nowhere", "Flag"), std::nullopt);
}

TEST(RunRegExe, StandInListsAWholeKey) {
    test::StandInWindows windows({{"HKLM\\Software\\X", "Name", "REG_SZ", "Demo PC"},
                                  {"HKLM\\Software\\X", "Flag", "REG_DWORD", "0x1"},
                                  {"HKLM\\Software\\X\\Sub", "A", "REG_SZ", "a"},
                                  {"HKLM\\Software\\X\\Sub\\Deeper", "B", "REG_SZ", "b"},
                                  {"HKLM\\Software\\XY", "C", "REG_SZ", "c"}});
    // The key's values are listed, but its direct subkey only by name. Sub\Deeper lies too deep,
    // and XY merely starts with the same letters, so neither may appear. The short HKLM comes back
    // as the long root name, which code matching on keys has to expect.
    EXPECT_EQ(run_reg_exe({"query", "HKLM\\Software\\X"}),
              "\r\nHKEY_LOCAL_MACHINE\\Software\\X\r\n"
              "    Name    REG_SZ    Demo PC\r\n"
              "    Flag    REG_DWORD    0x1\r\n"
              "\r\nHKEY_LOCAL_MACHINE\\Software\\X\\Sub\r\n\r\n");
    EXPECT_EQ(run_reg_exe({"query", "HKLM\\Software\\Nowhere"}), std::nullopt);
}

TEST(RunRegExe, InvalidBytesAreReplaced) {
    // 0xFF cannot occur in UTF-8, so it comes back as U+FFFD, the bytes EF BF BD.
    test::StandInWindows windows({{"HKCU\\K", "V", "REG_SZ", "ok \xff"}});
    EXPECT_EQ(run_reg_exe({"query", "HKCU\\K", "/v", "V"}),
              "\r\nHKEY_CURRENT_USER\\K\r\n    V    REG_SZ    ok \xEF\xBF\xBD\r\n\r\n");
}

#ifndef _WIN32
// A failing tool with output of its own: a script, since the stand-in prints nothing when it fails.
TEST(RegQueryDword, FailingToolReadsAsNothing) {
    test::TempDir root;
    std::filesystem::create_directories(root.path() / "System32");
    const auto tool = root.path() / "System32" / "reg.exe";
    // The printed line would parse as 1, so an empty result shows that the exit code outweighs the
    // output.
    test::write_file(tool, "#!/bin/sh\nprintf 'K\\r\\n    Flag    REG_DWORD    0x1\\r\\n'\nexit 1\n");
    // Without the execute bit the start itself would fail, and the test would pass without
    // reaching the exit code.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    test::StandInWindows windows({}, root.path());
    EXPECT_EQ(run_reg_exe({"query", "K", "/v", "Flag"}), std::nullopt);
    EXPECT_EQ(reg_query_dword("K", "Flag"), std::nullopt);
}
#endif

TEST(RegQueryDword, MissingToolReadsAsNothing) {
    test::TempDir empty;
    test::StandInWindows windows({}, empty.path());
    // A tool that cannot be started looks the same to the caller as one that fails.
    EXPECT_EQ(run_reg_exe({"query", "K"}), std::nullopt);
    EXPECT_EQ(reg_query_dword("K", "Flag"), std::nullopt);
}

}  // namespace
}  // namespace tinkerly::shell
