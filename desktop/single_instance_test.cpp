/*
 * Runs the single instance through its public calls, with one process playing both the running
 * copy and the later starts. The first two tests take real locks and listeners under a name of
 * their own, and the last one checks only the message conversion. Within a test the first copy
 * must stay alive while later ones are acquired, because its lock is what makes them secondary.
 */
#include "desktop/single_instance.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace tinkerly::desktop {
namespace {

// A name no other test or run shares, so each test has its own lock and listener.
std::string unique_identifier() {
#ifdef _WIN32
    const unsigned long pid = ::GetCurrentProcessId();
#else
    const long pid = ::getpid();
#endif
    // Needs a running test: outside one, current_test_info() is null.
    return "com.example.si-" + std::to_string(pid) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Waits without taking the hand-over; 0 milliseconds just asks for the present state.
bool ready_within(NativeWaitable waitable, int milliseconds) {
#ifdef _WIN32
    return ::WaitForSingleObject(waitable, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
#else
    pollfd p{waitable, POLLIN, 0};
    return ::poll(&p, 1, milliseconds) == 1;
#endif
}

TEST(SingleInstance, LaterStartsHandOverTheirArgumentsAndFolderOneAfterAnother) {
    const std::string id = unique_identifier();
    auto first = SingleInstance::acquire(id, {});
    ASSERT_TRUE(first.has_value()) << first.error();
    EXPECT_EQ(first->role(), SingleInstance::Role::primary);
    ASSERT_TRUE(first->waitable().has_value());

    // Nothing pending: the main loop's call on a stray wake-up fails at once instead of blocking.
    EXPECT_FALSE(ready_within(*first->waitable(), 0));
    EXPECT_FALSE(first->accept_second_start().has_value());

    const std::vector<SecondStart> starts = {{{"tinkerly", "--x", "ü"}, "/home/u"}, {{"tinkerly"}, "C:\\Users\\Zoë"}};
    for (const auto& start : starts) {
        // This returns before the first copy has accepted anything: the message waits in the
        // channel until accept_second_start below, so one thread is enough.
        auto second = SingleInstance::acquire(id, start);
        ASSERT_TRUE(second.has_value()) << second.error();
        EXPECT_EQ(second->role(), SingleInstance::Role::secondary);
        EXPECT_FALSE(second->waitable().has_value());

        ASSERT_TRUE(ready_within(*first->waitable(), 5000));
        auto received = first->accept_second_start();
        ASSERT_TRUE(received.has_value()) << received.error();
        EXPECT_EQ(received->args, start.args);
        EXPECT_EQ(received->cwd, start.cwd);
    }
    // Each accept took exactly one hand-over, so after two starts nothing is left to signal.
    EXPECT_FALSE(ready_within(*first->waitable(), 0));
}

TEST(SingleInstance, ReleasedLockLetsTheNextCopyBecomePrimary) {
    const std::string id = unique_identifier();
    auto first = SingleInstance::acquire(id, {});
    ASSERT_TRUE(first.has_value()) << first.error();
    // The object first stays in scope, so it is release() and not the destructor that frees the
    // lock here.
    first->release();
    EXPECT_FALSE(first->waitable().has_value());
    auto next = SingleInstance::acquire(id, {});
    ASSERT_TRUE(next.has_value()) << next.error();
    EXPECT_EQ(next->role(), SingleInstance::Role::primary);
}

TEST(SingleInstance, HandOverMessageSurvivesOddTextAndIgnoresWhatItCannotUse) {
    // The line feed inside an argument must arrive escaped, since parsing stops at the first raw
    // one.
    const SecondStart odd{{"a b", "\"q\"", "line\nbreak", ""}, "/with\\back"};
    auto round = parse_hand_over(hand_over_message(odd));
    EXPECT_EQ(round.args, odd.args);
    EXPECT_EQ(round.cwd, odd.cwd);

    struct Case {
        std::string message;
        std::vector<std::string> args;
        std::string cwd;
    };
    // A wrong type costs only its own field or element: 7 is skipped between "a" and "b", and the
    // cwd of 3 stays empty. In the two-line message the second line is ignored, so the folder is
    // /x and not /y.
    const std::vector<Case> cases = {
        {"", {}, ""},
        {"not json\n", {}, ""},
        {"[1,2]\n", {}, ""},
        {R"({"args":["a",7,"b"],"cwd":3})", {"a", "b"}, ""},
        {R"({"args":"a","cwd":"/x"})" "\n{\"cwd\":\"/y\"}\n", {}, "/x"},
        // Cut at the limit: what remains does not parse.
        {R"({"args":[")" + std::string(kMaxHandOverBytes, 'a') + R"("],"cwd":"/x"})", {}, ""},
    };
    for (const auto& c : cases) {
        auto start = parse_hand_over(c.message);
        // Only 40 characters are shown on failure, as one message is longer than 64 KiB.
        EXPECT_EQ(start.args, c.args) << c.message.substr(0, 40);
        EXPECT_EQ(start.cwd, c.cwd) << c.message.substr(0, 40);
    }
}

}  // namespace
}  // namespace tinkerly::desktop
