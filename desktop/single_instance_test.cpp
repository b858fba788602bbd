/*
 * Acquires one identifier twice inside a single process and checks the role each attempt gets,
 * what reaches the first one, and that release() clears the way for a new primary. The fixture
 * gives each test its own runtime folder, so its lock and socket don't meet those of a running
 * copy.
 */
#include "desktop/single_instance.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <filesystem>

namespace tinkerly::desktop {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it can't be a string literal.
        char pattern[] = "/tmp/tinkerly-si-XXXXXX";
        dir_ = mkdtemp(pattern);
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(SingleInstanceTest, SecondStartHandsOverItsArgumentsAndFolder) {
    auto first = SingleInstance::acquire("com.example.test", {});
    ASSERT_TRUE(first.has_value()) << first.error();
    EXPECT_EQ(first->role(), SingleInstance::Role::primary);

    auto second = SingleInstance::acquire("com.example.test", {{"tinkerly", "--x", "ü"}, "/home/u"});
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_EQ(second->role(), SingleInstance::Role::secondary);

    // Waits up to 2000 ms for the second start's connection before accepting it.
    pollfd p{first->listen_fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    auto start = first->accept_second_start();
    ASSERT_TRUE(start.has_value()) << start.error();
    EXPECT_EQ(start->args, (std::vector<std::string>{"tinkerly", "--x", "ü"}));
    EXPECT_EQ(start->cwd, "/home/u");
}

TEST_F(SingleInstanceTest, ReleasedLockLetsTheNextCopyBecomePrimary) {
    auto first = SingleInstance::acquire("com.example.test", {});
    ASSERT_TRUE(first.has_value());
    // `first` stays in scope, so the role below depends on release() and not on the destructor.
    first->release();
    auto next = SingleInstance::acquire("com.example.test", {});
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->role(), SingleInstance::Role::primary);
}

}  // namespace
}  // namespace tinkerly::desktop
