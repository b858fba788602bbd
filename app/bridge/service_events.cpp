#include "app/bridge/service_events.hpp"

#include <asio/experimental/awaitable_operators.hpp>

#include "app/bridge/attention.hpp"
#include "app/bridge/line_reader.hpp"
#include "app/bridge/locale.hpp"
#include "app/bridge/service_call.hpp"
#include "platform/base/json_read.hpp"
#include "platform/base/utf8.hpp"

namespace tinkerly::bridge {
namespace {

using namespace std::chrono_literals;
using namespace asio::experimental::awaitable_operators;
// Upper bound of the pause between two subscriptions; a locale change cuts it short.
constexpr auto reconnect_wait = 5000ms;

asio::awaitable<void> handle_line(const std::string& line, const std::shared_ptr<desktop::AppHandle>& app,
                                  const std::shared_ptr<Clock>& clock) {
    // A line that is not JSON (or nests too deep) is ignored; the subscription stays.
    auto event = parse_json(line);
    if (!event || !event->is_object() || !event->contains("event")) co_return;
    auto kind = event->find("event");
    bool phone_link = kind->is_string() && kind->get<std::string>() == "phone_link";
    if (phone_link) {
        co_await bring_main_forward(app, clock);
    }
    try {
        app->emit("service-event", *event);
    } catch (...) {
        // A failed emission is ignored.
    }
}

// One subscription, from connecting to its end (lost connection or a locale change).
asio::awaitable<void> subscribe_once(const std::shared_ptr<desktop::AppHandle>& app,
                                     const std::shared_ptr<Clock>& clock, const ServiceEnv& env) {
    auto stream = co_await connect_service(env);
    if (!stream) co_return;
    // The locale is fixed by this request, which is why a later locale change has to end the
    // subscription and open a new one.
    auto written = co_await write_all(*stream, request_line(0, "subscribe", add_locale(Json::object(), current_locale())));
    if (written) {
        LineReader reader(*stream);
        for (;;) {
            // Whichever side finishes first cancels the other; index 1 means the locale changed
            // while no line was complete.
            auto next = co_await (reader.read_line() || locale_changed().wait());
            if (next.index() == 1) break;
            auto& line = std::get<0>(next);
            if (!line || !*line) break;
            // Bytes that are not UTF-8 count as a failed read.
            if (platform::to_valid_utf8(**line) != **line) break;
            co_await handle_line(**line, app, clock);
        }
    }
    asio::error_code ignored;
    stream->close(ignored);
}

asio::awaitable<void> listen_on_strand(std::shared_ptr<desktop::AppHandle> app, std::shared_ptr<Clock> clock) {
    for (;;) {
        co_await subscribe_once(app, clock, service_env());
        co_await (clock->sleep(reconnect_wait) || locale_changed().wait());
    }
}

}  // namespace

asio::awaitable<void> listen_service_events(std::shared_ptr<desktop::AppHandle> app) {
    co_await listen_service_events(std::move(app), nullptr);
}

asio::awaitable<void> listen_service_events(std::shared_ptr<desktop::AppHandle> app,
                                            std::shared_ptr<Clock> clock) {
    if (!clock) clock = steady_clock();
    auto executor = co_await asio::this_coro::executor;
    // The strand keeps the two sides of each `||` from running at once when the runtime has
    // several threads.
    co_await asio::co_spawn(asio::make_strand(executor), listen_on_strand(std::move(app), std::move(clock)),
                            asio::use_awaitable);
}

}  // namespace tinkerly::bridge
