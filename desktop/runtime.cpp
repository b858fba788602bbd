/*
 * Runs coroutines on worker threads that share one io_context, and winds these and the blocking
 * pool down together.
 */
#include "desktop/runtime.hpp"

#include <cstdio>

namespace tinkerly::desktop {

Runtime::Runtime(unsigned worker_threads, unsigned blocking_threads)
    : work_(asio::make_work_guard(io_)), blocking_(blocking_threads) {
    for (unsigned i = 0; i < worker_threads; ++i) {
        workers_.emplace_back([this] { io_.run(); });
    }
}

Runtime::~Runtime() { stop(); }

void Runtime::spawn(asio::awaitable<void> task) {
    asio::co_spawn(io_, std::move(task), [](std::exception_ptr error) {
        if (!error) return;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "task failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "task failed\n");
        }
    });
}

// Must not run on a worker, since a thread cannot join itself. A second call, such as the
// destructor's, finds no workers left and does no harm.
void Runtime::stop() {
    work_.reset();
    io_.stop();
    for (auto& t : workers_) {
        if (t.joinable()) t.join();
    }
    workers_.clear();
    blocking_.stop();
    blocking_.join();
}

}  // namespace tinkerly::desktop
