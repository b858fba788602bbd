#include "platform/process/process.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tinkerly::platform {
namespace {

std::string child_environment(const EnvironmentChanges& changes = {}) {
    auto out = run_and_capture("/usr/bin/env", {}, changes);
    EXPECT_TRUE(out.has_value());
    return out ? out->standard_output : std::string();
}

// The settings this process makes for its own libraries stay out of the programs it starts; what the user set
// is neither replaced nor hidden, and a caller can still hand a child the variable on purpose.
TEST(ProcessEnvironment, OwnSettingsStayInThisProcess) {
    ::setenv("TINKERLY_TEST_USER_VALUE", "from-user", 1);
    set_for_this_process("TINKERLY_TEST_USER_VALUE", "ours");
    set_for_this_process("TINKERLY_TEST_OWN_VALUE", "ours");

    EXPECT_STREQ(std::getenv("TINKERLY_TEST_USER_VALUE"), "from-user");
    EXPECT_STREQ(std::getenv("TINKERLY_TEST_OWN_VALUE"), "ours");
    EXPECT_EQ(names_set_for_this_process(), std::vector<std::string>{"TINKERLY_TEST_OWN_VALUE"});

    const std::string inherited = child_environment();
    EXPECT_NE(inherited.find("TINKERLY_TEST_USER_VALUE=from-user\n"), std::string::npos);
    EXPECT_EQ(inherited.find("TINKERLY_TEST_OWN_VALUE"), std::string::npos);
    EXPECT_NE(child_environment({{"TINKERLY_TEST_OWN_VALUE", "given"}}).find("TINKERLY_TEST_OWN_VALUE=given\n"),
              std::string::npos);
}

}  // namespace
}  // namespace tinkerly::platform
