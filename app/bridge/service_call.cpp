/*
 * Carries out one service call on a connection of its own: connect, send one request line, then
 * read reply lines until a result, an error or a cancel. Along the way it passes progress to the
 * page and has the automation port run the operations the service asks for, writing their replies
 * back on the same stream. Each call takes a copy of the shared environment at its start, so
 * replacing the environment affects later calls only.
 */
#include "app/bridge/service_call.hpp"

#include <asio/experimental/awaitable_operators.hpp>
#include <mutex>

#include "app/bridge/a11y_port.hpp"
#include "app/bridge/line_reader.hpp"
#include "app/bridge/locale.hpp"
#include "platform/base/json_read.hpp"
#include "platform/base/utf8.hpp"

namespace tinkerly::bridge {
namespace {

std::mutex env_mutex;
ServiceEnv& env_slot() {
    static ServiceEnv env{platform::pipe::service_connector(), steady_clock()};
    return env;
}

// Up to 41 attempts with 40 waits of 50 ms between them, so a busy service is given about 2
// seconds.
constexpr int busy_retries = 40;
constexpr std::chrono::milliseconds busy_wait{50};

// Reports the first byte that the repair changed: for "ab" followed by a stray 0xFF the two texts
// agree on bytes 0 and 1, giving "byte 2".
std::string utf8_error(const std::string& line) {
    std::string fixed = platform::to_valid_utf8(line);
    std::size_t at = 0;
    while (at < line.size() && at < fixed.size() && line[at] == fixed[at]) ++at;
    return "invalid utf-8 sequence at byte " + std::to_string(at);
}

CallOutcome failure(std::string text) { return std::unexpected(std::move(text)); }

std::string ui_result_line(Json reply) {
    Json line = Json::object();
    line["ui_result"] = std::move(reply);
    return to_json_text(line) + "\n";
}

// A text error is used without its JSON quotes; any other value is shown as JSON.
CallOutcome error_outcome(const Json& error) {
    return failure(error.is_string() ? error.get<std::string>() : to_json_text(error));
}

// The reading loop of one call; ends with the call's outcome.
asio::awaitable<CallOutcome> read_replies(platform::pipe::Stream& stream, desktop::ChannelPtr channel) {
    try {
        LineReader reader(stream);
        for (;;) {
            auto line = co_await reader.read_line();
            if (!line) co_return std::unexpected(line.error());
            if (!*line) co_return failure("service closed the connection");
            auto reply = parse_reply_line(**line);
            if (!reply) co_return std::unexpected(reply.error());
            // Replies that are not objects, and objects with none of the keys below, are skipped.
            // The keys are tried in order, so a reply holding both `progress` and `result` counts
            // as progress.
            if (!reply->is_object()) continue;
            if (auto it = reply->find("progress"); it != reply->end()) {
                if (channel) {
                    try {
                        channel->send(*it);
                    } catch (...) {
                        // A message the page cannot take is dropped; the call goes on.
                    }
                }
            } else if (auto ui = reply->find("ui"); ui != reply->end()) {
                // Reading pauses while the operation runs; lines that arrive meanwhile are handled
                // after its reply has been written.
                auto answer = co_await run_a11y_op(*ui);
                if (!answer) co_return failure("cancelled");
                auto written = co_await write_all(stream, ui_result_line(std::move(*answer)));
                if (!written) co_return std::unexpected(written.error());
            } else if (auto result = reply->find("result"); result != reply->end()) {
                co_return CallOutcome(*result);
            } else if (auto error = reply->find("error"); error != reply->end()) {
                co_return error_outcome(*error);
            }
        }
    } catch (const std::exception& e) {
        // Cancellation of this branch surfaces here; the cancel branch supplies the outcome.
        co_return failure(e.what());
    }
}

asio::awaitable<CallOutcome> call_on_strand(std::string method, Json params, desktop::ChannelPtr channel,
                                            ServiceEnv env) {
    using namespace asio::experimental::awaitable_operators;
    // Done here so that every method gets the page's language without its command having to add
    // it.
    params = add_locale(std::move(params), current_locale());
    auto stream = co_await connect_service(env);
    if (!stream) co_return std::unexpected(stream.error());
    // The id can be 1 each time, as a connection carries a single request.
    auto written = co_await write_all(*stream, request_line(1, method, params));
    if (!written) co_return std::unexpected(written.error());

    // The first branch to finish cancels the other, and both have ended before this resumes, so
    // nothing uses the stream when it is closed below.
    auto outcome = co_await (read_replies(*stream, channel) || cancel_signal().wait());
    platform::pipe::end_stream(*stream);
    // Index 1 is the cancel wait, index 0 the reading loop.
    if (outcome.index() == 1) co_return failure("cancelled");
    co_return std::get<0>(std::move(outcome));
}

}  // namespace

ServiceEnv service_env() {
    std::lock_guard lock(env_mutex);
    return env_slot();
}

// A null member falls back to the real connector or clock, so a caller may replace just one of
// them.
void set_service_env(ServiceEnv env) {
    std::lock_guard lock(env_mutex);
    if (!env.connector) env.connector = platform::pipe::service_connector();
    if (!env.clock) env.clock = steady_clock();
    env_slot() = std::move(env);
}

WakeSignal& cancel_signal() {
    static WakeSignal signal;
    return signal;
}

// A `locale` already in the parameters wins. An empty locale, as before the page sets one, adds
// nothing.
Json add_locale(Json params, const std::string& locale) {
    if (params.is_object() && !locale.empty() && !params.contains("locale")) params["locale"] = locale;
    return params;
}

std::string request_line(unsigned id, std::string_view method, const Json& params) {
    Json request = Json::object();
    request["id"] = id;
    request["method"] = std::string(method);
    request["params"] = params;
    return to_json_text(request) + "\n";
}

std::expected<Json, std::string> parse_reply_line(const std::string& line) {
    // Checked before parsing, so broken text is reported by byte position rather than as a JSON
    // error.
    if (platform::to_valid_utf8(line) != line) return std::unexpected(utf8_error(line));
    auto parsed = parse_json(line);
    if (!parsed) return std::unexpected(parsed.error().text(line));
    return std::move(*parsed);
}

asio::awaitable<std::expected<platform::pipe::Stream, std::string>> connect_service(const ServiceEnv& env) {
    auto executor = co_await asio::this_coro::executor;
    for (int attempt = 0;; ++attempt) {
        auto stream = env.connector->connect(executor);
        if (stream) co_return std::move(*stream);
        // Only a busy service is worth waiting for; other connect errors are returned at once.
        if (!stream.error().busy() || attempt >= busy_retries) co_return std::unexpected(stream.error().text);
        co_await env.clock->sleep(busy_wait);
    }
}

asio::awaitable<CallOutcome> call_service(std::string method, Json params, desktop::ChannelPtr channel) {
    // A strand per call, so that the reading loop and the cancel wait never run at the same time.
    auto executor = co_await asio::this_coro::executor;
    // The environment is copied into the coroutine, which keeps the connector and clock alive for
    // the whole call.
    co_return co_await asio::co_spawn(asio::make_strand(executor),
                                      call_on_strand(std::move(method), std::move(params), std::move(channel),
                                                     service_env()),
                                      asio::use_awaitable);
}

}  // namespace tinkerly::bridge
