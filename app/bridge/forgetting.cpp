#include "app/bridge/forgetting.hpp"

#include <asio/experimental/awaitable_operators.hpp>
#include <future>
#include <mutex>

#include "app/bridge/service_call.hpp"
#include "app/bridge/wake_signal.hpp"

namespace tinkerly::bridge {
namespace {
std::mutex pending_mutex;
std::set<std::string>& pending() {
    static std::set<std::string> ids;
    return ids;
}
}  // namespace

void record_conversation(std::string id) {
    std::lock_guard lock(pending_mutex);
    pending().insert(std::move(id));
}

std::set<std::string> take_pending_conversations() {
    std::lock_guard lock(pending_mutex);
    return std::exchange(pending(), {});
}

namespace {
asio::awaitable<CallOutcome> forget(std::string id) {
    Json params = Json::object();
    params["conversation_id"] = std::move(id);
    co_return co_await call_service("forget", std::move(params), nullptr);
}

// True when the service answered (or refused) before the bound ran out.
asio::awaitable<bool> forget_within(std::string id, std::chrono::milliseconds bound, std::shared_ptr<Clock> clock) {
    using namespace asio::experimental::awaitable_operators;
    auto ended = co_await (forget(std::move(id)) || clock->sleep(bound));
    co_return ended.index() == 0;
}

// Counts the calls of one forgetting down; the last one to end wakes the forgetting.
struct Tally {
    explicit Tally(std::size_t calls) : left(calls) {}
    std::mutex mutex;
    std::size_t left;
    bool all_answered = true;
    WakeSignal done;
};
}  // namespace

asio::awaitable<void> forget_conversations() {
    for (const auto& id : take_pending_conversations()) (void)co_await forget(id);
}

asio::awaitable<bool> forget_conversations_bounded(std::chrono::milliseconds bound) {
    auto ids = take_pending_conversations();
    if (ids.empty()) co_return true;
    auto clock = service_env().clock;
    auto executor = co_await asio::this_coro::executor;
    auto tally = std::make_shared<Tally>(ids.size());
    for (const auto& id : ids) {
        // A strand per call: the call's own strand is layered on it, so the bound cancelling the call never
        // runs at the same time as the call's handlers.
        asio::co_spawn(asio::make_strand(executor), forget_within(id, bound, clock),
                       [tally](std::exception_ptr error, bool answered) {
                           std::lock_guard lock(tally->mutex);
                           if (error || !answered) tally->all_answered = false;
                           if (--tally->left == 0) tally->done.raise_one();
                       });
    }
    co_await tally->done.wait();
    std::lock_guard lock(tally->mutex);
    co_return tally->all_answered;
}

bool forget_conversations_blocking(desktop::Runtime& runtime, std::chrono::milliseconds bound) {
    auto done = std::make_shared<std::promise<bool>>();
    auto finished = done->get_future();
    asio::co_spawn(runtime.io(), forget_conversations_bounded(bound),
                   [done](std::exception_ptr error, bool all_answered) { done->set_value(!error && all_answered); });
    return finished.get();
}

}  // namespace tinkerly::bridge
