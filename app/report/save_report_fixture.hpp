/*
 * Gives each save_report test a temporary Downloads folder and a ReportEnvironment whose answers
 * come from the fixture's own fields. A test changes those fields, or replaces a function of env_,
 * and then calls save or read_device_facts. The files are real unless a test replaces env_.files,
 * so results can be read back from disk.
 */
#pragma once
// The save_report tests' fixture: a Downloads folder of its own and a machine whose facts the test sets.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/report/save_report.hpp"

namespace tinkerly::report {

namespace fs = std::filesystem;

// A reg.exe query of the CurrentVersion key on Windows 11 Pro 23H2 (which still names itself Windows 10).
inline const char* const kCurrentVersion =
    "\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\r\n"
    "    SystemRoot    REG_SZ    C:\\WINDOWS\r\n"
    "    CurrentBuild    REG_SZ    22631\r\n"
    "    CurrentBuildNumber    REG_SZ    22631\r\n"
    "    DisplayVersion    REG_SZ    23H2\r\n"
    "    EditionID    REG_SZ    Professional\r\n"
    "    InstallDate    REG_DWORD    0x65a1b2c3\r\n"
    "    ProductName    REG_SZ    Windows 10 Pro\r\n";

// SetUp must run before env_ is used, since it fills in the three functions. They capture `this`
// and read the fields at call time, so a test may change computer_ or reg_output_ at any point.
class SaveReportTest : public ::testing::Test {
protected:
    // The clock count in the name keeps runs apart, and remove_all clears whatever an equal name
    // left behind.
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("save-report-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::remove_all(root_);
        downloads_ = root_ / "Downloads";
        fs::create_directories(downloads_);
        env_.downloads_dir = [this] { return std::expected<fs::path, std::string>(downloads_); };
        env_.computer_name = [this] { return computer_; };
        env_.run_reg_exe = [this](const std::vector<std::string>& args) -> std::optional<std::string> {
            // Kept so that a test can check which key was queried.
            reg_args_ = args;
            return reg_output_;
        };
    }
    void TearDown() override { fs::remove_all(root_); }

    static Json doc() {
        return Json::parse(R"({"lang": "en-GB", "title": "Tinkerly report", "date": "today", "tone": "ok",
            "outcome": "Fixed", "summary": "", "facts": [["Problem area", "Network"]], "device": ["Computer", "System"],
            "id": "run-1", "sections": [{"title": "Details", "rows": [{"state": "ok", "text": "Done"}]}]})");
    }
    core::Answer save(const std::string& name, const std::string& json = "{\n  \"id\": \"run-1\"\n}") {
        return save_report(name, doc(), json, env_);
    }
    // Binary mode keeps the bytes as written; text mode on Windows would change line ends.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root_, downloads_;
    ReportEnvironment env_;
    // The blanks around the name show that read_device_facts trims it to "DESKTOP-7".
    std::optional<std::string> computer_ = "  DESKTOP-7 \t";
    std::optional<std::string> reg_output_ = std::string(kCurrentVersion);
    std::vector<std::string> reg_args_;
};

}  // namespace tinkerly::report
