#pragma once
// The waits of the bridge (busy retries, reconnects, attention checks) go through a Clock so that tests run
// them in virtual time.
#include <asio.hpp>
#include <chrono>
#include <memory>

namespace tinkerly::bridge {

class Clock {
public:
    virtual ~Clock() = default;
    // Resumes after `d` on the awaiting coroutine's executor. Cancellable like a timer.
    virtual asio::awaitable<void> sleep(std::chrono::milliseconds d) = 0;
};

// Real time: an asio::steady_timer on the caller's executor.
std::shared_ptr<Clock> steady_clock();

}  // namespace tinkerly::bridge
