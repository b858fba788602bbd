/*
 * Stands in for the desktop framework, the automation port and the clock, so that bridge code runs
 * without a window system and tests can see what it asked for. Bridge code calls the fakes from
 * runtime threads or from FakeApp's main thread; they record the calls under a mutex, and tests
 * read copies of the records. Since work often finishes after a command has answered, tests
 * usually poll these records before comparing them. ManualClock holds sleeping coroutines until a
 * test releases them, while InstantClock lets them straight through.
 */
#pragma once
// Fakes of the framework and the automation port for the bridge tests.
#include <atomic>
#include <condition_variable>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/bridge/a11y_port.hpp"
#include "app/bridge/clock.hpp"
#include "app/bridge/wake_signal.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/channel.hpp"
#include "desktop/runtime.hpp"
#include "tests/support/eventually.hpp"

namespace tinkerly::testing {

class FakeChannel : public desktop::Channel {
public:
    void send(const Json& message) override {
        std::lock_guard lock(mutex);
        messages.push_back(message);
    }
    // Returns a copy made under the lock, so the caller can compare it while further messages
    // arrive.
    std::vector<Json> all() {
        std::lock_guard lock(mutex);
        return messages;
    }
    std::mutex mutex;
    std::vector<Json> messages;
};

// Logs the calls that change what the user sees and gives fixed answers to the rest. Only focused
// and minimized can be set by a test.
class FakeWindow : public desktop::Window {
public:
    std::string label() const override { return "main"; }
    void show() override { log("show"); }
    void hide() override { log("hide"); }
    void close() override { log("close"); }
    void unminimize() override { log("unminimize"); }
    void set_focus() override { log("set_focus"); }
    bool is_visible() const override { return true; }
    bool is_focused() const override { return focused; }
    bool is_minimized() const override { return minimized; }
    void request_user_attention() override { log("attention"); }
    void set_always_on_top(bool on) override { log(on ? "on_top" : "not_on_top"); }
    void set_opaque_background(desktop::Colour) override {}
    std::expected<desktop::PhysicalSize, std::string> inner_size() const override { return desktop::PhysicalSize{}; }
    std::expected<desktop::PhysicalSize, std::string> outer_size() const override { return desktop::PhysicalSize{}; }
    std::expected<void, std::string> set_inner_size(desktop::PhysicalSize) override { return {}; }
    std::expected<void, std::string> set_outer_position(desktop::PhysicalPosition) override { return {}; }
    bool apply_mica() override { return false; }
    bool apply_acrylic() override { return false; }
    std::optional<desktop::Monitor> current_monitor() const override { return std::nullopt; }
    desktop::Theme theme() const override { return desktop::Theme::light; }
    void start_dragging() override {}

    void log(const char* what) {
        std::lock_guard lock(mutex);
        calls.emplace_back(what);
    }
    std::vector<std::string> all() {
        std::lock_guard lock(mutex);
        return calls;
    }
    // Atomic because a test sets it while bridge code may read it on another thread, without
    // taking the mutex.
    std::atomic<bool> focused = false;
    std::atomic<bool> minimized = false;
    std::mutex mutex;
    std::vector<std::string> calls;
};

// A "main thread" of its own that runs posted jobs in order.
class FakeApp : public desktop::AppHandle {
public:
    explicit FakeApp(desktop::Runtime& runtime) : runtime_(runtime), main_thread_([this] { main_loop(); }) {}
    // stopping_ is set under the lock so the main thread cannot miss it between checking its
    // condition and going to sleep. Jobs already queued still run before join returns.
    ~FakeApp() override {
        {
            std::lock_guard lock(main_mutex);
            stopping_ = true;
        }
        main_ready_.notify_all();
        main_thread_.join();
    }
    std::expected<void, std::string> post_to_main_thread(std::function<void()> job) override {
        std::lock_guard lock(main_mutex);
        if (stopping_) return std::unexpected(std::string("event loop ended"));
        jobs_.push_back(std::move(job));
        main_ready_.notify_all();
        return {};
    }
    void emit(std::string_view event, const Json& payload) override {
        std::lock_guard lock(mutex);
        events.push_back(Json{{"event", std::string(event)}, {"payload", payload}});
    }
    // Gives null for any label but "main", and for "main" as well once a test clears has_window.
    desktop::Window* window(std::string_view label) override { return label == "main" && has_window ? &main : nullptr; }
    std::expected<desktop::Window*, std::string> create_window(const desktop::WindowOptions&) override {
        return std::unexpected(std::string("not here"));
    }
    std::expected<std::filesystem::path, std::string> app_data_dir() const override { return std::filesystem::path("/tmp"); }
    desktop::Runtime& runtime() override { return runtime_; }
    void request_exit(int) override {}
    [[noreturn]] void restart() override { std::abort(); }

    std::vector<Json> emitted() {
        std::lock_guard lock(mutex);
        return events;
    }
    FakeWindow main;
    bool has_window = true;
    // Guards the job queue and stopping_. The events have a separate mutex, so emitting does not
    // compete with the queue.
    std::mutex main_mutex;
    std::mutex mutex;
    std::vector<Json> events;

private:
    void main_loop() {
        std::unique_lock lock(main_mutex);
        for (;;) {
            main_ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            // The wait ends for a job or for stopping, so an empty queue here means stopping, with
            // nothing left to run.
            if (jobs_.empty()) return;
            auto job = std::move(jobs_.front());
            jobs_.erase(jobs_.begin());
            // The job runs without the lock, so it can post further jobs without deadlocking.
            lock.unlock();
            job();
            lock.lock();
        }
    }
    desktop::Runtime& runtime_;
    bool stopping_ = false;
    std::vector<std::function<void()>> jobs_;
    std::condition_variable main_ready_;
    // Declared last, because the thread starts inside the constructor and at once uses the queue,
    // the flag and the condition variable above.
    std::thread main_thread_;
};

// Scripted automation: answers each op after an optional delay on its own thread.
class FakeA11y : public bridge::A11yPort {
public:
    // Returns before the op is answered. The detached thread has its own copies of the request and
    // the callback but uses this object through a plain pointer, so a test with a delay must wait
    // for finished_ops before the fake goes away.
    void run_op(Json request, std::function<void(Json)> done) override {
        {
            std::lock_guard lock(mutex);
            ops.push_back(request);
        }
        auto delay = delay_ms.load();
        std::thread([this, request, done, delay] {
            if (delay) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            done(Json{{"ok", true}, {"op", request.value("op", Json())}});
            // Counted after done has returned, so a test that sees the count knows the reply was
            // already handed over.
            finished_ops.fetch_add(1);
        }).detach();
    }
    bridge::SessionFlags end_session() override {
        ends.fetch_add(1);
        return flags;
    }
    std::mutex mutex;
    std::vector<Json> ops;
    std::atomic<int> delay_ms = 0;
    std::atomic<int> ends = 0;
    std::atomic<int> finished_ops = 0;
    bridge::SessionFlags flags;
};

// Virtual time: every sleep is recorded and waits until the test releases it.
class ManualClock : public bridge::Clock {
public:
    // Records the duration first and gives up the lock before it suspends, as a mutex must not be
    // held across the wait. A sleep can therefore appear in all() a moment before waiting() counts
    // it, so tests check waiting() before they call release().
    asio::awaitable<void> sleep(std::chrono::milliseconds d) override {
        {
            std::lock_guard lock(mutex);
            sleeps.push_back(d);
        }
        co_await gate.wait();
    }
    // Wakes everyone sleeping now, whatever duration they asked for; a later sleep waits for the
    // next release.
    void release() { gate.raise_all(); }
    std::size_t waiting() const { return gate.waiting(); }
    std::vector<std::chrono::milliseconds> all() {
        std::lock_guard lock(mutex);
        return sleeps;
    }
    bridge::WakeSignal gate;
    std::mutex mutex;
    std::vector<std::chrono::milliseconds> sleeps;
};

// Virtual time that never waits: sleeps are only counted.
class InstantClock : public bridge::Clock {
public:
    // The lock can stay held to the end because this coroutine never suspends.
    asio::awaitable<void> sleep(std::chrono::milliseconds d) override {
        std::lock_guard lock(mutex);
        sleeps.push_back(d);
        co_return;
    }
    std::chrono::milliseconds total() {
        std::lock_guard lock(mutex);
        std::chrono::milliseconds sum{0};
        for (auto s : sleeps) sum += s;
        return sum;
    }
    std::mutex mutex;
    std::vector<std::chrono::milliseconds> sleeps;
};

// Starts the coroutine on the runtime and blocks for its result; an exception thrown inside is
// rethrown here by get(). Call it from a test thread: on a runtime thread it would block a worker
// the task may need.
template <class T>
T run_sync(desktop::Runtime& rt, asio::awaitable<T> task) {
    return asio::co_spawn(rt.io(), std::move(task), asio::use_future).get();
}

}  // namespace tinkerly::testing
