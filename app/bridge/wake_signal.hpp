#pragma once
// A wake-up signal that coroutines can await, raised from any thread. Two ways of raising it:
// - raise_one(): wakes exactly one waiter; with nobody waiting it stores one permit (at most one) so that the
//   next wait returns at once.
// - raise_all(): wakes everyone waiting at that moment and stores nothing.
// A waiter that is cancelled (for example the losing side of `a || b`) leaves without using a permit.
#include <asio.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <list>
#include <memory>
#include <mutex>

namespace tinkerly::bridge {

using Notify = asio::experimental::concurrent_channel<void(asio::error_code, int)>;

class WakeSignal {
public:
    void raise_one();
    void raise_all();
    // Returns when raised; returns at once (using it) when a permit is stored.
    asio::awaitable<void> wait();
    // Takes a stored permit without waiting; false when none was stored.
    bool take_permit();
    std::size_t waiting() const;

private:
    struct Waiter {
        explicit Waiter(const asio::any_io_executor& ex) : notify(ex, 1) {}
        Notify notify;
        bool woken = false;
        bool by_one = false;
    };
    // Each waiter is owned by its waiting coroutine only: when a runtime is torn down with a wait pending, the
    // waiter (and its channel) goes with the coroutine instead of outliving the runtime in this list.
    mutable std::mutex mutex_;
    std::list<std::weak_ptr<Waiter>> waiters_;
    bool permit_ = false;
};

}  // namespace tinkerly::bridge
