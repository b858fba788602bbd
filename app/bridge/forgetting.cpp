/*
 * Keeps recorded conversation ids in one mutex-guarded set and turns them into `forget` calls.
 * Both loops first take the whole set, so the lock is not held across a co_await, and an id
 * recorded meanwhile waits for the next round.
 */
#include "app/bridge/forgetting.hpp"

#include <asio/experimental/awaitable_operators.hpp>
#include <future>
#include <mutex>

#include "app/bridge/service_call.hpp"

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
asio::awaitable<CallOutcome> forget(const std::string& id) {
    Json params = Json::object();
    params["conversation_id"] = id;
    co_return co_await call_service("forget", std::move(params), nullptr);
}
}  // namespace

asio::awaitable<void> forget_conversations() {
    for (const auto& id : take_pending_conversations()) (void)co_await forget(id);
}

asio::awaitable<bool> forget_conversations_bounded(std::chrono::milliseconds per_call) {
    using namespace asio::experimental::awaitable_operators;
    auto clock = service_env().clock;
    for (const auto& id : take_pending_conversations()) {
        // Index 0 means the call ended, even with an error; index 1 means the sleep finished first
        // and the call was cancelled.
        auto ended = co_await (forget(id) || clock->sleep(per_call));
        if (ended.index() == 1) co_return false;
    }
    co_return true;
}

bool forget_conversations_blocking(desktop::Runtime& runtime, std::chrono::milliseconds per_call) {
    // The calling thread must not be one the io context depends on, or the wait below would never
    // end. An exception in the loop counts as false.
    auto done = std::make_shared<std::promise<bool>>();
    auto finished = done->get_future();
    asio::co_spawn(runtime.io(), forget_conversations_bounded(per_call),
                   [done](std::exception_ptr error, bool all_ended) { done->set_value(!error && all_ended); });
    return finished.get();
}

}  // namespace tinkerly::bridge
