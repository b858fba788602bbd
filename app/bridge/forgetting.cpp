#include "app/bridge/forgetting.hpp"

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

asio::awaitable<void> forget_conversations() {
    for (const auto& id : take_pending_conversations()) {
        Json params = Json::object();
        params["conversation_id"] = id;
        (void)co_await call_service("forget", std::move(params), nullptr);
    }
}

bool forget_conversations_blocking(desktop::Runtime& runtime, std::chrono::milliseconds bound) {
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    asio::co_spawn(runtime.io(), forget_conversations(), [done](std::exception_ptr) { done->set_value(); });
    return finished.wait_for(bound) == std::future_status::ready;
}

}  // namespace tinkerly::bridge
