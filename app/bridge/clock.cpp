/*
 * Provides the real-time clock: each sleep waits on its own timer on the awaiting coroutine's
 * executor, so one shared instance without state serves every caller.
 */
#include "app/bridge/clock.hpp"
#include "app/bridge/use_tuple.hpp"

namespace tinkerly::bridge {
namespace {

class SteadyClock : public Clock {
public:
    asio::awaitable<void> sleep(std::chrono::milliseconds d) override {
        asio::steady_timer timer(co_await asio::this_coro::executor, d);
        co_await timer.async_wait(use_tuple);
    }
};

}  // namespace

std::shared_ptr<Clock> steady_clock() {
    static auto clock = std::make_shared<SteadyClock>();
    return clock;
}

}  // namespace tinkerly::bridge
