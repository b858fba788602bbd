#include "app/bridge/a11y_port.hpp"
#include "app/bridge/use_tuple.hpp"

#include <asio/experimental/concurrent_channel.hpp>
#include <mutex>

#include "desktop/runtime.hpp"

namespace tinkerly::bridge {
namespace {

// Until the automation module installs itself there is nothing to operate with.
class NoAutomation : public A11yPort {
public:
    void run_op(Json, std::function<void(Json)> done) override {
        done(failed_op_reply("automation is not available in this build"));
    }
    SessionFlags end_session() override { return {}; }
};

std::mutex port_mutex;
std::shared_ptr<A11yPort>& port_slot() {
    static std::shared_ptr<A11yPort> port = std::make_shared<NoAutomation>();
    return port;
}

using ReplyChannel = asio::experimental::concurrent_channel<void(asio::error_code, Json)>;

}  // namespace

void install_a11y_port(std::shared_ptr<A11yPort> port) {
    std::lock_guard lock(port_mutex);
    port_slot() = port ? std::move(port) : std::make_shared<NoAutomation>();
}

std::shared_ptr<A11yPort> a11y_port() {
    std::lock_guard lock(port_mutex);
    return port_slot();
}

Json failed_op_reply(const std::string& message) {
    return Json{{"error", "failed"}, {"message", message}, {"ok", false}};
}

asio::awaitable<std::optional<Json>> run_a11y_op(Json request) {
    auto executor = co_await asio::this_coro::executor;
    auto channel = std::make_shared<ReplyChannel>(executor, 1);
    // `done` keeps the channel alive, so a reply that comes after the caller left lands in it and is dropped.
    // The hand-over is posted so that the call resumes on its own executor, not on the driver's thread.
    a11y_port()->run_op(std::move(request), [channel, executor](Json reply) {
        asio::post(executor, [channel, reply = std::move(reply)]() mutable {
            channel->try_send(asio::error_code{}, std::move(reply));
        });
    });
    auto [ec, reply] = co_await channel->async_receive(use_tuple);
    if (ec) co_return std::nullopt;
    co_return std::optional<Json>(std::move(reply));
}

asio::awaitable<SessionFlags> end_a11y_session(asio::thread_pool& pool) {
    auto port = a11y_port();
    // Named and moved in: g++ 12 destroys a capturing lambda temporary passed to a coroutine inside a co_await
    // expression twice, which here released the port one time too many.
    auto job = [port] { return port->end_session(); };
    auto flags = co_await desktop::run_blocking(pool, std::move(job));
    co_return flags ? *flags : SessionFlags{};
}

}  // namespace tinkerly::bridge
