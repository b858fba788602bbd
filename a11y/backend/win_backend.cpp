/*
 * Runs UI Automation work on one worker thread and gives callers a blocking interface to it. A
 * backend method packs its arguments into a job, sends it through the shared channel and waits on
 * a future for the reply, so jobs run one at a time in the order sent. The factory waits until the
 * worker has reported its start; a backend whose worker couldn't start answers automation requests
 * with that reason. Cursor, Esc and user name queries go straight to the platform on the calling
 * thread.
 */
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "a11y/backend/backend.hpp"
#include "a11y/backend/worker.hpp"
#include "a11y/rules/fold.hpp"
#include "platform/thread/thread.hpp"

namespace tinkerly::a11y {
namespace {

using UiaJob = std::move_only_function<void(UiaWorker&)>;

// An unbounded FIFO of jobs; closed for the receiver once every sender is gone.
class JobChannel {
 public:
  bool send(UiaJob job) {
    std::lock_guard lock(mutex_);
    // A false return means the job will never run, so the sender has to report the failure itself.
    if (receiver_gone_) return false;
    jobs_.push_back(std::move(job));
    ready_.notify_one();
    return true;
  }
  std::optional<UiaJob> receive() {
    std::unique_lock lock(mutex_);
    // Queued jobs win over closing: with two jobs left and no sender, the next two calls return
    // them and only the third returns nothing. That is what lets queued work finish at shutdown.
    ready_.wait(lock, [&] { return !jobs_.empty() || senders_ == 0; });
    if (jobs_.empty()) return std::nullopt;
    UiaJob job = std::move(jobs_.front());
    jobs_.pop_front();
    return job;
  }
  void drop_sender() {
    std::lock_guard lock(mutex_);
    --senders_;
    // senders_ is part of the wait condition, so the receiver has to be woken even though no job
    // arrived.
    ready_.notify_one();
  }
  void drop_receiver() {
    std::lock_guard lock(mutex_);
    receiver_gone_ = true;
    jobs_.clear();  // their reply promises break: "stopped working"
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<UiaJob> jobs_;
  int senders_ = 1;
  bool receiver_gone_ = false;
};

constexpr std::string_view stopped = "Windows UI Automation stopped working.";

// Holds the worker's whole life, from COM set-up to clean-up. The shared pointers are taken by
// value because UiaWorker keeps only raw pointers to the platform and its Os.
void uia_worker_main(std::shared_ptr<plat::Platform> platform, std::shared_ptr<JobChannel> jobs,
                     std::promise<std::expected<void, std::string>> startup) {
  platform::name_this_thread("uia");
  {
    UiaWorker worker;
    worker.platform = platform.get();
    worker.os = &platform->os();
    // com records whether this thread owes an uninitialize. Both exits below pay it only then, and
    // only after the automation objects are released, because COM objects must not be used or
    // released once their apartment is gone.
    bool com = platform->com_initialize_mta();
    auto started = start_worker(worker);
    if (!started) {
      // Start-up may have failed halfway, so assigning a fresh worker drops whatever objects were
      // already made. The failure is reported last, when the clean-up is over.
      worker = UiaWorker{};
      if (com) platform->com_uninitialize();
      jobs->drop_receiver();
      startup.set_value(std::unexpected(started.error()));
    } else {
      startup.set_value({});
      while (auto job = jobs->receive()) (*job)(worker);
      jobs->drop_receiver();
      worker.element_map.clear();
      worker.known_windows.clear();
      worker.tree_cache.reset();
      worker.window_cache.reset();
      worker.true_condition.reset();
      worker.automation.reset();
      if (com) platform->com_uninitialize();
    }
  }
}

class WinBackend final : public Backend {
 public:
  WinBackend(std::shared_ptr<plat::Platform> platform, std::shared_ptr<JobChannel> jobs, std::thread worker)
      : platform_(std::move(platform)), jobs_(std::move(jobs)), worker_(std::move(worker)) {}
  WinBackend(std::shared_ptr<plat::Platform> platform, std::string unavailable, std::thread worker)
      : platform_(std::move(platform)), worker_(std::move(worker)) {
    unavailable_.emplace(std::move(unavailable));
  }
  // Closing the job channel ends the worker once the queued jobs have run; it is joined here, so nothing of it
  // (its COM objects, its reference to the platform) outlives the backend.
  ~WinBackend() override {
    // An unavailable backend has no channel, and its thread may never have started, hence both
    // checks.
    if (jobs_) jobs_->drop_sender();
    if (worker_.joinable()) worker_.join();
  }

  bool is_trusted() override { return true; }

  Result<void> open_target(const Target& target) override {
    return request<Result<void>>([launch = launch_for(target)](UiaWorker& w) { return open_target_job(w, launch); });
  }
  Result<Element> read_window(AppKind kind) override {
    return request<Result<Element>>([kind](UiaWorker& w) { return read_window_job(w, kind); });
  }
  Result<void> act_on_element(std::string_view id, Action action, std::optional<std::string_view> value) override {
    // The caller's views may not be kept by a job that runs on another thread, so the job owns
    // copies.
    std::optional<std::string> owned = value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
    return request<Result<void>>([id = std::string(id), action, owned](UiaWorker& w) {
      return act_job(w, id, action, owned);
    });
  }
  Result<void> enter_secret(std::string_view id, std::string_view secret) override {
    return request<Result<void>>([id = std::string(id), owned = std::string(secret)](UiaWorker& w) {
      return enter_secret_job(w, id, owned);
    });
  }
  std::optional<std::pair<double, double>> cursor_position() override {
    auto pos = platform_->os().cursor_pos();
    if (!pos) return std::nullopt;
    return std::pair<double, double>{static_cast<double>(pos->first), static_cast<double>(pos->second)};
  }
  bool escape_pressed() override {
    std::lock_guard lock(escape_mutex_);
    // Made on the first call, so a backend that never watches Esc holds no reader.
    if (!escape_) escape_ = platform_->os().escape_reader();
    if (!escape_) return false;
    const plat::EscapeState state = escape_->read();
    // The second flag catches a tap that began and ended between two reads.
    return state.down || state.pressed_since_last_read;
  }
  std::vector<std::string> user_names() override {
    std::vector<std::string> names;
    if (auto display = platform_->os().user_display_name(); display && !is_blank(*display)) names.push_back(*display);
    if (auto user = platform_->os().env("USERNAME"); user && !is_blank(*user)) names.push_back(*user);
    return names;
  }
  std::optional<std::string> current_window_id() override {
    auto reply = request<Result<std::optional<plat::Hwnd>>>(
        [](UiaWorker& w) -> Result<std::optional<plat::Hwnd>> { return w.last_read_window; });
    // Two kinds of nothing become one here: the request failed, or no window has been read yet.
    if (!reply || !*reply) return std::nullopt;
    return std::to_string(**reply);
  }
  Result<void> focus_window(std::string_view id) override {
    auto hwnd = parse_window_id(id);
    if (!hwnd) return a11y_error(code::bad_request, "Not a window id.");
    return request<Result<void>>([h = *hwnd](UiaWorker& w) { return focus_window_job(w, h); });
  }

  static std::optional<plat::Hwnd> parse_window_id(std::string_view id) {
    std::string_view digits = id;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
      negative = digits.front() == '-';
      digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    // Accumulate negatively so the most negative value fits.
    std::int64_t value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      int d = c - '0';
      // The test comes before the multiplication that could overflow. With value at
      // -922337203685477580, a digit 8 gives exactly INT64_MIN and passes, while a 9 makes the
      // bound -922337203685477579 and is refused.
      if (value < (INT64_MIN + d) / 10) return std::nullopt;
      value = value * 10 - d;
    }
    if (!negative) {
      // INT64_MIN has no positive counterpart, so 9223372036854775808 without a minus sign is out
      // of range.
      if (value == INT64_MIN) return std::nullopt;
      value = -value;
    }
    return value;
  }

 private:
  template <class R, class F>
  R request(F body) {
    // This has to come first: jobs_ is null in an unavailable backend.
    if (unavailable_) {
      return std::unexpected(A11yError{code::failed, "Windows UI Automation is not available: " + *unavailable_});
    }
    std::promise<R> reply;
    auto answer = reply.get_future();
    // The promise lives inside the job, which makes the job move-only. A job discarded unrun
    // breaks its promise, so the wait below ends with future_error instead of hanging.
    bool sent = jobs_->send([body = std::move(body), reply = std::move(reply)](UiaWorker& w) mutable {
      reply.set_value(body(w));
    });
    if (!sent) return std::unexpected(A11yError{code::failed, std::string(stopped)});
    try {
      return answer.get();
    } catch (const std::future_error&) {
      return std::unexpected(A11yError{code::failed, std::string(stopped)});
    }
  }

  std::shared_ptr<plat::Platform> platform_;
  std::shared_ptr<JobChannel> jobs_;
  std::optional<std::string> unavailable_;
  std::thread worker_;
  std::mutex escape_mutex_;
  std::unique_ptr<plat::EscapeReader> escape_;
};

}  // namespace

std::unique_ptr<Backend> win_backend_new(std::shared_ptr<plat::Platform> platform) {
  auto jobs = std::make_shared<JobChannel>();
  std::promise<std::expected<void, std::string>> startup;
  auto started = startup.get_future();
  std::optional<std::string> unavailable;
  std::thread worker;
  try {
    worker = std::thread(uia_worker_main, platform, jobs, std::move(startup));
  } catch (const std::system_error& e) {
    unavailable = e.what();
  }
  if (!unavailable) {
    try {
      auto result = started.get();
      if (!result) unavailable = result.error();
    } catch (const std::future_error&) {
      unavailable = "receiving on a closed channel";
    }
  }
  if (unavailable) {
    // The backend built here gets no channel, so its sender is given up now; a worker still
    // waiting in receive() would otherwise block the destructor's join.
    jobs->drop_sender();
    return std::make_unique<WinBackend>(std::move(platform), std::move(*unavailable), std::move(worker));
  }
  return std::make_unique<WinBackend>(std::move(platform), std::move(jobs), std::move(worker));
}

}  // namespace tinkerly::a11y
