#include "app/bridge/wake_signal.hpp"
#include "app/bridge/use_tuple.hpp"

#include <vector>

namespace tinkerly::bridge {

namespace {
// Posted, so that a woken coroutine never resumes inside raise_*() (where the caller may hold its own locks).
template <class Waiter>
void wake(const std::shared_ptr<Waiter>& w) {
    asio::post(w->notify.get_executor(), [w] { w->notify.try_send(asio::error_code{}, 0); });
}
}  // namespace

void WakeSignal::raise_one() {
    std::shared_ptr<Waiter> target;
    {
        std::lock_guard lock(mutex_);
        for (auto& weak : waiters_) {
            auto w = weak.lock();
            if (w && !w->woken) {
                w->woken = true;
                w->by_one = true;
                target = std::move(w);
                break;
            }
        }
        if (!target) permit_ = true;
    }
    if (target) wake(target);
}

void WakeSignal::raise_all() {
    std::vector<std::shared_ptr<Waiter>> targets;
    {
        std::lock_guard lock(mutex_);
        for (auto& weak : waiters_) {
            auto w = weak.lock();
            if (w && !w->woken) {
                w->woken = true;
                targets.push_back(std::move(w));
            }
        }
    }
    for (auto& w : targets) wake(w);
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
    for (auto& weak : waiters_) {
        auto w = weak.lock();
        n += w && !w->woken ? 1 : 0;
    }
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
        // Drop the entries of waits whose coroutines were destroyed without resuming.
        waiters_.remove_if([](const std::weak_ptr<Waiter>& w) { return w.expired(); });
        me = std::make_shared<Waiter>(ex);
        waiters_.push_back(me);
    }
    // The channel holds one slot, so a raise that comes before this receive starts is not lost.
    auto [ec, unused] = co_await me->notify.async_receive(use_tuple);
    auto state = co_await asio::this_coro::cancellation_state;
    (void)unused;
    bool cancelled = ec || state.cancelled() != asio::cancellation_type::none;
    bool pass_on = false;
    {
        std::lock_guard lock(mutex_);
        waiters_.remove_if([&](const std::weak_ptr<Waiter>& w) { return w.expired() || w.lock() == me; });
        // Woken by raise_one(), but the caller is being cancelled at the same moment: hand the wake-up on.
        pass_on = me->by_one && cancelled;
        if (!me->woken) me->woken = true;
    }
    if (pass_on) raise_one();
}

}  // namespace tinkerly::bridge
