#include "tools/windows/stand_in_tool.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace tinkerly::tools {
namespace {

namespace fs = std::filesystem;

class StandInToolTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("stand-in-tool-" + std::to_string(counter_++) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        variables_["TINKERLY_REGISTRY_FILE"] = (dir_ / "registry.txt").string();
        variables_["TINKERLY_TOOL_LOG"] = (dir_ / "tools.log").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    ToolResult run(std::string_view tool, const std::vector<std::string>& args) {
        ToolContext context{
            [this](const std::string& name) -> std::optional<std::string> {
                auto it = variables_.find(name);
                if (it == variables_.end()) return std::nullopt;
                return it->second;
            },
            [](const fs::path& file) { return fs::path(file.string() + ".tmp"); },
            [](const fs::path& from, const fs::path& to) {
                std::error_code error;
                fs::rename(from, to, error);
                return !error;
            }};
        return run_tool(tool, args, context);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
    std::string read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static inline int counter_ = 0;
    fs::path dir_;
    std::map<std::string, std::string> variables_;
};

void expect_error(const ToolResult& result, const std::string& message) {
    EXPECT_EQ(result.exit_code, 1) << message;
    EXPECT_EQ(result.standard_output, "") << message;
    EXPECT_EQ(result.standard_error, "ERROR: " + message + "\r\n");
}

TEST_F(StandInToolTest, QueriesReadTheFileLikeTheRealTool) {
    // Tab runs separate fields, the data keeps its blanks, comments are skipped, HKCU is the long root.
    write("registry.txt",
          "# comment\tHKCU\\A\tX\tREG_SZ\tno\n"
          "\tHKCU\\A\t\tName\tREG_SZ\tDemo PC\t\n"
          "HKEY_CURRENT_USER\\A\\Sub\tV\tREG_DWORD\t0x1\n"
          "hkcu\\a\\Sub\\deeper\tv\tREG_DWORD\t0x2\n"
          "HKCU\\AB\tV\tREG_SZ\tnot below A\n"
          "HKCU\\A\tv\tREG_DWORD\t0x3");
    auto listed = run("REG.EXE", {"QUERY", "hkcu\\a"});
    EXPECT_EQ(listed.exit_code, 0);
    EXPECT_EQ(listed.standard_output,
              "\r\nHKEY_CURRENT_USER\\a\r\n    Name    REG_SZ    Demo PC\r\n    v    REG_DWORD    0x3\r\n"
              "\r\nHKEY_CURRENT_USER\\a\\Sub\r\n\r\n");

    auto searched = run("reg.exe", {"query", "HKCU\\A", "/s", "/v", "V"});
    EXPECT_EQ(searched.standard_output,
              "\r\nHKEY_CURRENT_USER\\A\\Sub\r\n    V    REG_DWORD    0x1\r\n"
              "\r\nHKEY_CURRENT_USER\\a\\Sub\\deeper\r\n    v    REG_DWORD    0x2\r\n"
              "\r\nHKEY_CURRENT_USER\\A\r\n    v    REG_DWORD    0x3\r\n"
              "\r\nEnd of search: 3 match(es) found.\r\n");
    EXPECT_EQ(run("reg.exe", {"query", "HKCU\\A\\Sub", "/v", "v"}).standard_output,
              "\r\nHKEY_CURRENT_USER\\A\\Sub\r\n    V    REG_DWORD    0x1\r\n\r\n");

    const std::string missing = "The system was unable to find the specified registry key or value.";
    expect_error(run("reg.exe", {"query", "HKCU\\Nowhere"}), missing);
    expect_error(run("reg.exe", {"query", "HKCU\\A", "/v", "Nothing"}), missing);
    expect_error(run("reg.exe", {"query", "HKCU\\A", "/s"}), "Invalid syntax.");
    expect_error(run("reg.exe", {"query"}), "Invalid syntax.");
    expect_error(run("reg.exe", {"query", "HKCU\\A", "/x"}), "Invalid syntax.");
    expect_error(run("reg.exe", {"delete", "HKCU\\A"}), "Invalid syntax.");
    variables_.erase("TINKERLY_REGISTRY_FILE");
    expect_error(run("reg.exe", {"query", "HKCU\\A"}), missing);
}

TEST_F(StandInToolTest, AddReplacesTheValueOrChangesNothing) {
    const std::string before =
        "HKCU\\K\tFlag\tREG_DWORD\t0x0\n"
        "HKCU\\K\tOther\tREG_SZ\tkept as it was\n"
        "#readonly\tHKEY_CURRENT_USER\\K\tLocked\n"
        "HKCU\\K\tLocked\tREG_DWORD\t0x0\n";
    write("registry.txt", before);
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case refused[] = {
        {{"add", "HKCU\\K", "/v", "Flag", "/t", "REG_DWORD", "/d", "1"}, "Interactive mode is not supported here; pass /f."},
        {{"add", "HKCU\\K", "/t", "REG_DWORD", "/d", "1", "/f"}, "Invalid syntax."},
        {{"add", "HKCU\\K", "/v", "Flag", "/t", "REG_SZ", "/d", "1", "/f"}, "Invalid syntax."},
        {{"add", "HKCU\\K", "/v", "Flag", "/t", "REG_DWORD", "/d", "-1", "/f"}, "Invalid syntax."},
        {{"add", "HKCU\\K", "/v", "Flag", "/t", "REG_DWORD", "/d", "0x1", "/f"}, "Invalid syntax."},
    };
    for (const auto& c : refused) {
        expect_error(run("reg.exe", c.args), c.error);
        EXPECT_EQ(read("registry.txt"), before);
    }

    const std::string done = "The operation completed successfully.\r\n\r\n";
    auto added = run("reg.exe", {"ADD", "hkcu\\k", "/V", "flag", "/T", "reg_dword", "/D", "255", "/F"});
    EXPECT_EQ(added.exit_code, 0);
    EXPECT_EQ(added.standard_output, done);
    EXPECT_EQ(read("registry.txt"),
              "HKCU\\K\tOther\tREG_SZ\tkept as it was\n"
              "#readonly\tHKEY_CURRENT_USER\\K\tLocked\t\n"  // every line is written back as four fields
              "HKCU\\K\tLocked\tREG_DWORD\t0x0\n"
              "HKEY_CURRENT_USER\\k\tflag\tREG_DWORD\t0xff\n");
    const std::string after = read("registry.txt");
    EXPECT_EQ(run("reg.exe", {"add", "HKCU\\K", "/v", "locked", "/t", "REG_DWORD", "/d", "1", "/f"}).standard_output,
              done);
    EXPECT_EQ(read("registry.txt"), after);
    EXPECT_FALSE(fs::exists(dir_ / "registry.txt.tmp"));

    variables_.erase("TINKERLY_REGISTRY_FILE");
    expect_error(run("reg.exe", {"add", "HKCU\\K", "/v", "F", "/t", "REG_DWORD", "/d", "1", "/f"}),
                 "Access is denied.");
}

TEST_F(StandInToolTest, OtherToolsRecordTheirCalls) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"/r", "/t", "0"}, {}, {"/name", "Microsoft Sound"}}) {
        auto result = run(args.empty() ? "control.exe" : args[0] == "/r" ? "shutdown.exe" : "control.exe", args);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.standard_output + result.standard_error, "");
    }
    EXPECT_EQ(read("tools.log"), "shutdown.exe\t/r\t/t\t0\ncontrol.exe\ncontrol.exe\t/name\tMicrosoft Sound\n");
    variables_.erase("TINKERLY_TOOL_LOG");
    EXPECT_EQ(run("shutdown.exe", {"/s"}).exit_code, 0);
}

}  // namespace
}  // namespace tinkerly::tools
