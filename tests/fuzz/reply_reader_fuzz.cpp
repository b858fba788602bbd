// The pipe reply reader as a hostile service meets it: the input is every byte the service sends on one
// call's connection. The call must end with a value or an error text, and every value that reaches the
// page (progress, the answer) must turn into text.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/bridge/line_reader.hpp"
#include "app/bridge/service_call.hpp"
#include "app/bridge/use_tuple.hpp"
#include "desktop/ipc_protocol.hpp"

namespace {

using namespace tinkerly;

// The service's side: writes the input, then drains what the call writes back (the request, ui results)
// until the call closes its end.
asio::awaitable<void> serve(platform::pipe::Stream service, std::string bytes) {
    (void)co_await bridge::write_all(service, std::move(bytes));
    asio::error_code ignored;
    service.shutdown(platform::pipe::Stream::shutdown_send, ignored);
    char buffer[4096];
    for (;;) {
        auto [ec, n] = co_await service.async_read_some(asio::buffer(buffer), bridge::use_tuple);
        if (ec) break;
    }
}

// Hands the call its end of a socket pair and starts the service on the other.
struct PairConnector final : platform::pipe::Connector {
    explicit PairConnector(std::string input) : input(std::move(input)) {}
    std::expected<platform::pipe::Stream, platform::pipe::PipeError> connect(const asio::any_io_executor& executor) override {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
        asio::co_spawn(executor, serve(platform::pipe::Stream(executor, asio::local::stream_protocol(), fds[1]), std::move(input)), asio::detached);
        return platform::pipe::Stream(executor, asio::local::stream_protocol(), fds[0]);
    }
    std::string input;
};

struct NoWait final : bridge::Clock {
    asio::awaitable<void> sleep(std::chrono::milliseconds) override { co_return; }
};

struct PageChannel final : desktop::Channel {
    void send(const Json& message) override { sink += desktop::channel_entry(1, count++, message).size(); }
    std::uint64_t count = 0;
    std::size_t sink = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    bridge::set_service_env({std::make_shared<PairConnector>(std::move(input)), std::make_shared<NoWait>()});
    asio::io_context io;
    auto channel = std::make_shared<PageChannel>();
    bool ended = false;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
        auto outcome = co_await bridge::call_service("fix", Json::object(), channel);
        std::string answer = outcome ? desktop::answer_entry(1, true, *outcome, {{1, channel->count}})
                                     : desktop::answer_entry(1, false, Json(outcome.error()), {});
        if (answer.empty()) std::abort();
        ended = true;
    }, asio::detached);
    io.run();
    if (!ended) std::abort();
    return 0;
}
