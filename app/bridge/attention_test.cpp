// The attention task's steps and waits, in virtual time.
#include <gtest/gtest.h>

#include "app/bridge/attention.hpp"

using namespace tinkerly;
using namespace std::chrono_literals;

namespace {

// Records window requests; the window gets focus after `focus_after` focus checks (never when negative).
class FakeWindowOps : public bridge::MainWindowOps {
public:
    explicit FakeWindowOps(int focus_after) : focus_after_(focus_after) {}
    asio::awaitable<bool> exists() override { co_return true; }
    asio::awaitable<std::expected<bool, std::string>> is_focused() override {
        ++checks;
        // The counter is raised before the comparison: 0 means focused on the first check, while 3
        // means checks 1 to 3 say no and the fourth says yes.
        co_return focus_after_ >= 0 && checks > focus_after_;
    }
    asio::awaitable<std::expected<bool, std::string>> is_minimized() override { co_return false; }
    void unminimize() override { calls.push_back("unminimize"); }
    void show() override { calls.push_back("show"); }
    void set_focus() override { calls.push_back("set_focus"); }
    // Recorded under two names, so the expected lists also show that on-top mode is ended last.
    void set_always_on_top(bool on) override { calls.push_back(on ? "on_top" : "not_on_top"); }
    void request_user_attention() override { calls.push_back("attention"); }

    std::vector<std::string> calls;
    int checks = 0;

private:
    int focus_after_;
};

// Notes each requested wait and returns at once, so the minute-long case finishes without real
// waiting.
class CountingClock : public bridge::Clock {
public:
    asio::awaitable<void> sleep(std::chrono::milliseconds d) override {
        sleeps.push_back(d);
        co_return;
    }
    std::vector<std::chrono::milliseconds> sleeps;
};

TEST(AttentionTask, StepsAndWaits) {
    struct Case {
        const char* name;
        bool was_minimized;
        int focus_after;
        std::vector<std::string> calls;
        // Compared as a prefix only; sleep_count covers the rest, which spares the last case from
        // listing 241 entries.
        std::vector<std::chrono::milliseconds> first_sleeps;
        std::size_t sleep_count;
    };
    // The third case traced: the check after 300 ms fails and flags the window, the next two
    // checks fail and sleep 250 ms each, and the fourth succeeds. That makes three sleeps.
    const std::vector<Case> cases = {
        {"focused at once", false, 0, {"on_top", "set_focus", "not_on_top"}, {300ms}, 1},
        {"restored from minimized first settles", true, 0, {"on_top", "set_focus", "not_on_top"}, {350ms, 300ms}, 2},
        {"focused on the third check", false, 3, {"on_top", "set_focus", "attention", "not_on_top"},
         {300ms, 250ms, 250ms}, 3},
        // 240 checks 250 ms apart: about a minute, then the window stops staying on top.
        {"never focused", false, -1, {"on_top", "set_focus", "attention", "not_on_top"}, {300ms, 250ms}, 241},
    };
    for (const auto& c : cases) {
        auto window = std::make_shared<FakeWindowOps>(c.focus_after);
        auto clock = std::make_shared<CountingClock>();
        asio::io_context io;
        asio::co_spawn(io, bridge::attention_task(window, c.was_minimized, clock), asio::detached);
        // Returns once the task has finished, so the records below are complete.
        io.run();
        EXPECT_EQ(window->calls, c.calls) << c.name;
        // Must stop the case on a mismatch, because std::equal below reads as many sleeps as
        // first_sleeps holds.
        ASSERT_EQ(clock->sleeps.size(), c.sleep_count) << c.name;
        EXPECT_TRUE(std::equal(c.first_sleeps.begin(), c.first_sleeps.end(), clock->sleeps.begin())) << c.name;
    }
}

}  // namespace
