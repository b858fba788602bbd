// The two ways of raising a wake signal, its single stored permit, and that a raise_one is never lost.
#include <gtest/gtest.h>

#include <asio/experimental/awaitable_operators.hpp>

#include "app/bridge/wake_signal.hpp"

using tinkerly::bridge::WakeSignal;

namespace {

// Waiters on one thread: each counts how often it returned.
struct Waiters {
    asio::io_context io;
    std::vector<int> woken;

    void start(WakeSignal& signal, int n) {
        for (int i = 0; i < n; ++i) {
            std::size_t at = woken.size();
            woken.push_back(0);
            asio::co_spawn(io, [&signal, this, at]() -> asio::awaitable<void> {
                co_await signal.wait();
                ++woken[at];
            }, asio::detached);
        }
        io.poll();
        io.restart();
    }
    int total() {
        io.poll();
        io.restart();
        int sum = 0;
        for (int w : woken) sum += w;
        return sum;
    }
};

TEST(WakeSignal, RaiseOneWakesOneOrStoresOnePermit) {
    WakeSignal signal;
    Waiters w;
    w.start(signal, 2);
    EXPECT_EQ(signal.waiting(), 2u);
    signal.raise_one();
    EXPECT_EQ(w.total(), 1);
    EXPECT_EQ(w.woken[0], 1) << "the longest waiting goes first";
    signal.raise_one();
    EXPECT_EQ(w.total(), 2);

    // Nobody waiting: two raises keep a single permit, which the next wait uses at once.
    signal.raise_one();
    signal.raise_one();
    w.start(signal, 2);
    EXPECT_EQ(w.total(), 3);
    EXPECT_EQ(signal.waiting(), 1u);
    EXPECT_FALSE(signal.take_permit());
}

TEST(WakeSignal, RaiseAllWakesEveryWaiterAndStoresNothing) {
    WakeSignal signal;
    Waiters w;
    signal.raise_all();
    EXPECT_FALSE(signal.take_permit());
    w.start(signal, 3);
    EXPECT_EQ(w.total(), 0);
    signal.raise_all();
    EXPECT_EQ(w.total(), 3);
    EXPECT_EQ(signal.waiting(), 0u);
    EXPECT_FALSE(signal.take_permit());
}

TEST(WakeSignal, TakePermitUsesTheStoredOne) {
    WakeSignal signal;
    EXPECT_FALSE(signal.take_permit());
    signal.raise_one();
    EXPECT_TRUE(signal.take_permit());
    EXPECT_FALSE(signal.take_permit());
}

// A waiter that raise_one woke while the other side of its `||` won keeps nothing; the wake-up is put back.
TEST(WakeSignal, RaiseOneThatLosesARaceIsPutBack) {
    using namespace asio::experimental::awaitable_operators;
    for (int order = 0; order < 2; ++order) {
        WakeSignal signal, other;
        asio::io_context io;
        int winner = -1;
        asio::co_spawn(io, [&]() -> asio::awaitable<void> {
            auto r = co_await (other.wait() || signal.wait());
            winner = static_cast<int>(r.index());
        }, asio::detached);
        io.poll();
        io.restart();
        ASSERT_EQ(signal.waiting(), 1u);
        // Both raised before the waiter runs again, in either order.
        if (order == 0) {
            other.raise_all();
            signal.raise_one();
        } else {
            signal.raise_one();
            other.raise_all();
        }
        io.run();
        ASSERT_NE(winner, -1);
        bool put_back = signal.take_permit();
        EXPECT_EQ(put_back, winner == 0) << "order " << order << ", winner " << winner;
        EXPECT_EQ(signal.waiting(), 0u);
    }
}

// A wait whose runtime is torn down before it resumes leaves nothing behind that outlives the runtime.
TEST(WakeSignal, WaitDestroyedWithItsRuntime) {
    WakeSignal signal;
    {
        asio::io_context io;
        asio::co_spawn(io, signal.wait(), asio::detached);
        io.poll();
        EXPECT_EQ(signal.waiting(), 1u);
        signal.raise_all();  // posted, never run
    }
    EXPECT_EQ(signal.waiting(), 0u);
    signal.raise_one();
    EXPECT_TRUE(signal.take_permit());
}

}  // namespace
