#pragma once
// Virtual time shared by the op thread and the take-back watch, and a framework fake that records the banner.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "a11y/driver/clock.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/runtime.hpp"
#include "tests/support/eventually.hpp"

namespace tinkerly::testing {

using namespace std::chrono_literals;

// Time moves only while every taking-part thread sleeps: it then jumps to the earliest wake-up, after running
// the test's hook for the new time. The test thread takes part from the start; watch threads are added by
// the test's watch starter and leave when they end.
class VirtualClock final : public a11y::Clock {
 public:
  time_point now() override {
    std::lock_guard lock(mutex_);
    return origin_ + now_;
  }
  std::chrono::milliseconds elapsed() {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void sleep_for(std::chrono::milliseconds d) override {
    std::unique_lock lock(mutex_);
    sleeps_.push_back(d);
    const auto wake = now_ + d;
    if (free_running_) {
      advance_to(std::max(now_, wake));
      return;
    }
    auto it = wakes_.insert(wake);
    ++sleeping_;
    for (;;) {
      if (now_ >= wake || free_running_) break;
      // A thread already due has not left yet: let it go first.
      if (sleeping_ == participants_ && *wakes_.begin() > now_) {
        advance_to(*wakes_.begin());
        changed_.notify_all();
        continue;
      }
      changed_.wait(lock);
    }
    wakes_.erase(it);
    --sleeping_;
  }
  void add_participant() {
    std::lock_guard lock(mutex_);
    ++participants_;
  }
  void remove_participant() {
    std::lock_guard lock(mutex_);
    --participants_;
    changed_.notify_all();
  }
  int participants() {
    std::lock_guard lock(mutex_);
    return participants_;
  }
  // From now on sleeps return at once (teardown: lets watch threads see their end).
  void run_free() {
    std::lock_guard lock(mutex_);
    free_running_ = true;
    changed_.notify_all();
  }
  // Called with the new elapsed time whenever time moves (with the clock locked: it must not use the clock).
  void on_advance(std::function<void(std::chrono::milliseconds)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
  }
  std::vector<std::chrono::milliseconds> sleeps() {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }

 private:
  void advance_to(std::chrono::milliseconds t) {
    now_ = t;
    if (hook_) hook_(now_);
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  time_point origin_ = std::chrono::steady_clock::now();
  std::chrono::milliseconds now_{0};
  std::multiset<std::chrono::milliseconds> wakes_;
  int participants_ = 1;
  int sleeping_ = 0;
  bool free_running_ = false;
  std::function<void(std::chrono::milliseconds)> hook_;
  std::vector<std::chrono::milliseconds> sleeps_;
};

class FakeWindow final : public desktop::Window {
 public:
  FakeWindow(std::string label, std::function<void()> on_close) : label_(std::move(label)), on_close_(std::move(on_close)) {}
  std::string label() const override { return label_; }
  void show() override {}
  void hide() override {}
  void close() override { on_close_(); }
  void unminimize() override {}
  void set_focus() override {}
  bool is_visible() const override { return true; }
  bool is_focused() const override { return false; }
  bool is_minimized() const override { return false; }
  void request_user_attention() override {}
  void set_always_on_top(bool) override {}
  void set_opaque_background(desktop::Colour) override {}
  std::expected<desktop::PhysicalSize, std::string> inner_size() const override { return desktop::PhysicalSize{}; }
  std::expected<desktop::PhysicalSize, std::string> outer_size() const override { return desktop::PhysicalSize{}; }
  std::expected<void, std::string> set_inner_size(desktop::PhysicalSize) override { return {}; }
  std::expected<void, std::string> set_outer_position(desktop::PhysicalPosition) override { return {}; }
  bool apply_mica() override { return false; }
  bool apply_acrylic() override { return false; }
  std::optional<desktop::Monitor> current_monitor() const override { return monitor; }
  desktop::Theme theme() const override { return desktop::Theme::light; }
  void start_dragging() override {}
  std::optional<desktop::Monitor> monitor;

 private:
  std::string label_;
  std::function<void()> on_close_;
};

// Runs posted jobs at once on the posting thread; keeps a log of the banner windows made and closed.
class FakeApp final : public desktop::AppHandle {
 public:
  explicit FakeApp(desktop::Runtime& runtime) : runtime_(runtime), main_("main", [] {}) {}
  std::expected<void, std::string> post_to_main_thread(std::function<void()> job) override {
    std::lock_guard lock(main_thread_);
    {
      std::lock_guard l(mutex_);
      ++posts_;
    }
    job();
    return {};
  }
  void emit(std::string_view, const Json&) override {}
  desktop::Window* window(std::string_view label) override {
    if (label == "main") return &main_;
    std::lock_guard lock(mutex_);
    return label == "overlay" && overlay_ ? overlay_.get() : nullptr;
  }
  std::expected<desktop::Window*, std::string> create_window(const desktop::WindowOptions& options) override {
    std::lock_guard lock(mutex_);
    if (options.label == "overlay" && overlay_) return std::unexpected(std::string("exists"));
    created_.push_back(options);
    overlay_ = std::make_unique<FakeWindow>(options.label, [this] {
      // Called under the main-thread lock, never under mutex_.
      std::lock_guard l(mutex_);
      ++closed_;
      doomed_ = std::move(overlay_);
    });
    return overlay_.get();
  }
  std::expected<std::filesystem::path, std::string> app_data_dir() const override { return std::filesystem::path("/tmp"); }
  desktop::Runtime& runtime() override { return runtime_; }
  void request_exit(int) override {}
  [[noreturn]] void restart() override { std::abort(); }

  std::vector<desktop::WindowOptions> created() {
    std::lock_guard lock(mutex_);
    return created_;
  }
  int closed() {
    std::lock_guard lock(mutex_);
    return closed_;
  }
  bool banner_shown() {
    std::lock_guard lock(mutex_);
    return overlay_ != nullptr;
  }
  void reset() {
    std::lock_guard lock(mutex_);
    created_.clear();
    closed_ = 0;
    overlay_.reset();
    doomed_.reset();
  }
  FakeWindow& main() { return main_; }

 private:
  desktop::Runtime& runtime_;
  FakeWindow main_;
  std::recursive_mutex main_thread_;
  std::mutex mutex_;
  std::unique_ptr<FakeWindow> overlay_, doomed_;
  std::vector<desktop::WindowOptions> created_;
  int closed_ = 0;
  int posts_ = 0;
};

}  // namespace tinkerly::testing
