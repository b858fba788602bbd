#include "platform/process/process.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/process/process_os.hpp"
#include "tests/support/environment.hpp"

namespace tinkerly::platform {
namespace {

constexpr const char* kPrintEnvironment = "TINKERLY_PROCESS_TEST_PRINT_ENVIRONMENT";

// The child of these tests is this program: with the marker set it prints its environment and ends before
// any test runs.
const bool kIsChild = [] {
    if (std::getenv(kPrintEnvironment) == nullptr) return false;
    for (const auto& [name, value] : os::current_environment()) std::printf("%s=%s\n", name.c_str(), value.c_str());
    std::fflush(stdout);
    std::_Exit(0);
}();

std::string child_environment(const EnvironmentChanges& changes = {}) {
    auto self = current_executable();
    EXPECT_TRUE(self.has_value());
    if (!self) return {};
    EnvironmentChanges with_marker = changes;
    with_marker.emplace_back(kPrintEnvironment, "1");
    auto out = run_and_capture(*self, {}, with_marker);
    EXPECT_TRUE(out.has_value()) << (out ? "" : out.error());
    return out ? out->standard_output : std::string();
}

bool has_line(const std::string& text, const std::string& line) {
    // The child's stdout is a pipe in binary mode on Linux and a text-mode stream on Windows.
    return text.find(line + "\n") != std::string::npos || text.find(line + "\r\n") != std::string::npos;
}

// The settings this process makes for its own libraries stay out of the programs it starts; what the user set
// is neither replaced nor hidden, and a caller can still hand a child the variable on purpose.
TEST(ProcessEnvironment, OwnSettingsStayInThisProcess) {
    testing::set_environment("TINKERLY_TEST_USER_VALUE", "from-user");
    set_for_this_process("TINKERLY_TEST_USER_VALUE", "ours");
    set_for_this_process("TINKERLY_TEST_OWN_VALUE", "ours");

    EXPECT_STREQ(std::getenv("TINKERLY_TEST_USER_VALUE"), "from-user");
    EXPECT_STREQ(std::getenv("TINKERLY_TEST_OWN_VALUE"), "ours");
    EXPECT_EQ(names_set_for_this_process(), std::vector<std::string>{"TINKERLY_TEST_OWN_VALUE"});

    const std::string inherited = child_environment();
    EXPECT_TRUE(has_line(inherited, "TINKERLY_TEST_USER_VALUE=from-user")) << inherited;
    EXPECT_EQ(inherited.find("TINKERLY_TEST_OWN_VALUE"), std::string::npos);
    EXPECT_TRUE(has_line(child_environment({{"TINKERLY_TEST_OWN_VALUE", "given"}}), "TINKERLY_TEST_OWN_VALUE=given"));
}

// A change replaces the variable of that name as the system compares names: whatever the case on Windows,
// exactly on Linux.
TEST(ProcessEnvironment, NamesCompareAsTheSystemDoes) {
    testing::set_environment("TINKERLY_TEST_CASE", "old");
    EnvironmentChanges same;
    for (const auto& [name, value] : merged_environment({{"Tinkerly_Test_Case", "new"}}))
        if (name == "TINKERLY_TEST_CASE" || name == "Tinkerly_Test_Case") same.emplace_back(name, value);
#ifdef _WIN32
    EXPECT_EQ(same, (EnvironmentChanges{{"Tinkerly_Test_Case", "new"}}));
#else
    EXPECT_EQ(same, (EnvironmentChanges{{"TINKERLY_TEST_CASE", "old"}, {"Tinkerly_Test_Case", "new"}}));
#endif
    testing::clear_environment("TINKERLY_TEST_CASE");
}

// Arguments reach the child as they were given, whatever spaces, quotes and backslashes they hold.
TEST(WindowsCommandLine, QuotesOnlyWhatTheParserWouldSplit) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
        {"back\\slash", "back\\slash"},
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
        {"/v Debugger", "\"/v Debugger\""},
    };
    for (const auto& [argument, quoted] : cases) EXPECT_EQ(quote_windows_argument(argument), quoted) << argument;
    EXPECT_EQ(windows_command_line("C:\\Windows\\System32\\reg.exe", {"query", "HKCU\\A B"}),
              "C:\\Windows\\System32\\reg.exe query \"HKCU\\A B\"");
}

// Paths and text meet in UTF-8 only, in both directions.
TEST(PathText, RoundTripsUtf8) {
    const std::string name = "Zo\xc3\xab \xe2\x82\xac.pdf";
    const auto path = path_from_utf8(name);
    EXPECT_EQ(to_utf8(path), name);
    EXPECT_EQ(to_utf8(path_from_utf8("dir") / path), "dir" + std::string(1, std::filesystem::path::preferred_separator) + name);
    EXPECT_TRUE(path.u8string() == u8"Zo\u00eb \u20ac.pdf");
}

}  // namespace
}  // namespace tinkerly::platform
