// save_report on Linux: a file size limit, the XDG Downloads folder made when missing, and reg.exe as a script.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "app/report/save_report_fixture.hpp"

namespace tinkerly::report {
namespace {

mode_t current_umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// A file size limit is a full disk the kernel enforces: the write stops short, then fails.
TEST_F(SaveReportTest, RemovesWhatAWriteOverTheFileSizeLimitLeft) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto save_under = [&](rlim_t bytes, const std::string& json) {
        rlimit limited = saved;
        limited.rlim_cur = std::min(bytes, saved.rlim_max);
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        auto answer = save("x", json);
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        return answer;
    };
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    auto pdf = save_under(1000, "{}");
    auto json = save_under(1 << 20, std::string(2 << 20, 'j'));
    std::signal(SIGXFSZ, handler);

    EXPECT_EQ(pdf ? std::string("saved") : pdf.error(), "File too large (os error 27)");
    EXPECT_EQ(json ? std::string("saved") : json.error(), "File too large (os error 27)");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(downloads_)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"x.pdf"});
}

// The known folder of a fresh account: no Downloads yet, so resolving it makes the folder the report lands in.
TEST_F(SaveReportTest, MakesTheMissingDownloadsFolder) {
    const fs::path home = root_ / "home";
    fs::create_directories(home / "config");
    const std::pair<const char*, std::string> saved[] = {
        {"HOME", std::getenv("HOME") ? std::getenv("HOME") : ""},
        {"XDG_CONFIG_HOME", std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : ""}};
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    env_.downloads_dir = system_environment().downloads_dir;

    auto answer = save("tinkerly-report-run-1");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->get<std::string>(), (home / "Downloads" / "tinkerly-report-run-1.pdf").string());
    EXPECT_TRUE(fs::exists(home / "Downloads" / "tinkerly-report-run-1.json"));
    struct stat info{};
    ASSERT_EQ(::stat((home / "Downloads").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755 & ~current_umask());

    // A user-dirs folder whose parents are missing too.
    std::ofstream(home / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Files/Saved\"\n";
    answer = save("tinkerly-report-run-1");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->get<std::string>(), (home / "Files" / "Saved" / "tinkerly-report-run-1.pdf").string());

    // A file where the folder should be: the folder is known but cannot take the report, and the system says why.
    fs::remove(home / "config" / "user-dirs.dirs");
    fs::remove_all(home / "Downloads");
    std::ofstream(home / "Downloads") << "not a folder";
    EXPECT_EQ(save("x").error(), "Not a directory (os error 20)");
    EXPECT_EQ(read(home / "Downloads"), "not a folder");
    // No home at all: the folder is not known.
    ::unsetenv("HOME");
    EXPECT_EQ(save("x").error(), "unknown path");

    for (const auto& [name, value] : saved) {
        if (value.empty()) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value.c_str(), 1);
        }
    }
}
// The real runner against a reg.exe stand-in of this test, found through SystemRoot.
TEST_F(SaveReportTest, AsksRegExeUnderSystemRoot) {
    const fs::path system32 = root_ / "Windows" / "System32";
    fs::create_directories(system32);
    {
        std::ofstream tool(system32 / "reg.exe");
        tool << "#!/bin/sh\n[ \"$1\" = query ] || exit 1\n"
                "[ \"$2\" = 'HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion' ] || exit 1\n"
                "printf '    ProductName    REG_SZ    Windows 10 Enterprise\\r\\n    CurrentBuild    REG_SZ    26100\\r\\n"
                "    DisplayVersion    REG_SZ    24H2\\r\\n'\n";
    }
    fs::permissions(system32 / "reg.exe", fs::perms::owner_all);
    const char* old_root = std::getenv("SystemRoot");
    const std::string saved = old_root ? old_root : "";
    ::setenv("SystemRoot", (root_ / "Windows").c_str(), 1);
    ::setenv("COMPUTERNAME", "WORKSTATION", 1);
    ReportEnvironment real = system_environment();
    auto facts = read_device_facts(real);
    EXPECT_EQ(facts.system, "Windows 11 Enterprise 24H2");
    EXPECT_EQ(facts.computer, "WORKSTATION");

    fs::remove(system32 / "reg.exe");  // a machine without the tool: no system fact, no error
    EXPECT_EQ(read_device_facts(real).system, std::nullopt);
    if (old_root) {
        ::setenv("SystemRoot", saved.c_str(), 1);
    } else {
        ::unsetenv("SystemRoot");
    }
    ::unsetenv("COMPUTERNAME");
}

}  // namespace
}  // namespace tinkerly::report
