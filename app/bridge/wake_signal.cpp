#include "app/bridge/wake_signal.hpp"

namespace tinkerly::bridge {

void WakeSignal::raise_one() {
    std::lock_guard lock(mutex_);
    for (auto& w : waiters_) {
        if (!w->woken) {
            w->woken = true;
            w->by_one = true;
            w->timer.cancel();
            return;
        }
    }
    permit_ = true;
}

void WakeSignal::raise_all() {
    std::lock_guard lock(mutex_);
    for (auto& w : waiters_) {
        if (!w->woken) {
            w->woken = true;
            w->timer.cancel();
        }
    }
}

bool WakeSignal::take_permit() {
    std::lock_guard lock(mutex_);
    bool had = permit_;
    permit_ = false;
    return had;
}

std::size_t WakeSignal::waiting() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (auto& w : waiters_) n += w->woken ? 0 : 1;
    return n;
}

asio::awaitable<void> WakeSignal::wait() {
    auto ex = co_await asio::this_coro::executor;
    std::shared_ptr<Waiter> me;
    {
        std::lock_guard lock(mutex_);
        if (permit_) {
            permit_ = false;
            co_return;
        }
        me = std::make_shared<Waiter>(ex);
        waiters_.push_back(me);
    }
    // The timer never expires by itself: raise_*() cancels it; an outside cancellation does the same.
    auto [ec] = co_await me->timer.async_wait(asio::as_tuple(asio::use_awaitable));
    (void)ec;
    auto state = co_await asio::this_coro::cancellation_state;
    bool pass_on = false;
    {
        std::lock_guard lock(mutex_);
        waiters_.remove(me);
        // Woken, but the caller is being cancelled at the same moment: the wake-up must not be lost.
        pass_on = me->by_one && state.cancelled() != asio::cancellation_type::none;
    }
    if (pass_on) raise_one();
    co_return;
}

}  // namespace tinkerly::bridge
