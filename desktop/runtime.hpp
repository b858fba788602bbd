#pragma once
// The asynchronous runtime: an io_context served by worker threads for command tasks and long-lived tasks
// (the service-event listener), and a separate thread pool for blocking work.
#include <asio.hpp>
#include <expected>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace tinkerly::desktop {

class Runtime {
public:
    explicit Runtime(unsigned worker_threads = 4, unsigned blocking_threads = 16);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    asio::io_context& io() { return io_; }
    asio::any_io_executor executor() { return io_.get_executor(); }
    asio::thread_pool& blocking_pool() { return blocking_; }

    // Starts a task and drops its handle: nobody waits for it. A stray exception ends only that task.
    void spawn(asio::awaitable<void> task);

    // Stops the workers after the running handlers return; used at exit and by tests.
    void stop();

private:
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    asio::thread_pool blocking_;
    std::vector<std::thread> workers_;
};

// Runs `job` on the blocking pool and resumes the awaiting coroutine with its value, or with the text of the
// exception it threw. The job runs to its end even when the awaiting task has gone away.
// g++ 12 destroys a temporary lambda that is built inside a co_await expression twice: name the job in a
// local first and move it in (`auto job = [...]{...}; co_await run_blocking(pool, std::move(job));`).
template <class Job>
auto run_blocking(asio::thread_pool& pool, Job job)
    -> asio::awaitable<std::expected<std::invoke_result_t<Job&>, std::string>> {
    using Value = std::invoke_result_t<Job&>;
    using Result = std::expected<Value, std::string>;
    auto wrapped = [job = std::move(job)]() mutable -> asio::awaitable<Result> {
        try {
            if constexpr (std::is_void_v<Value>) {
                job();
                co_return Result{};
            } else {
                co_return Result{job()};
            }
        } catch (const std::exception& e) {
            co_return std::unexpected(std::string(e.what()));
        } catch (...) {
            co_return std::unexpected(std::string("unknown failure"));
        }
    };
    co_return co_await asio::co_spawn(pool.get_executor(), std::move(wrapped), asio::use_awaitable);
}

}  // namespace tinkerly::desktop
