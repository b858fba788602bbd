#pragma once
// One call to the Tinkerly service: connect, write one request line, read reply lines (progress, ui ops,
// then one result or error) until the call ends. Every call has its own connection.
#include <asio.hpp>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "app/bridge/clock.hpp"
#include "app/bridge/wake_signal.hpp"
#include "desktop/channel.hpp"
#include "platform/base/json.hpp"
#include "platform/pipe/pipe.hpp"

namespace tinkerly::bridge {

using CallOutcome = std::expected<Json, std::string>;

// What calls are made with: how to connect and how to wait between busy retries.
struct ServiceEnv {
    std::shared_ptr<platform::pipe::Connector> connector;
    std::shared_ptr<Clock> clock;
};

// The process-wide environment (the Unix socket connector and real time until replaced; tests replace it).
ServiceEnv service_env();
void set_service_env(ServiceEnv env);

// CANCEL_SIGNAL: raise_all() ends every call waiting for reply lines at that moment.
WakeSignal& cancel_signal();

// Adds `locale` to an object that has none, when the locale is set; everything else passes unchanged.
Json add_locale(Json params, const std::string& locale);

// The request line: compact JSON, keys sorted at every depth, one LF.
std::string request_line(unsigned id, std::string_view method, const Json& params);

// Parses one reply line: the UTF-8 decoder's message or the JSON reader's message on failure (a line nested
// deeper than kMaxJsonDepth is refused, since copying or writing it would recurse once per level).
std::expected<Json, std::string> parse_reply_line(const std::string& line);

// Opens a connection, retrying a busy pipe 40 times 50 ms apart.
asio::awaitable<std::expected<platform::pipe::Stream, std::string>> connect_service(const ServiceEnv& env);

// The call itself. `channel` gets every progress value when given (null: progress is dropped).
asio::awaitable<CallOutcome> call_service(std::string method, Json params, desktop::ChannelPtr channel);

}  // namespace tinkerly::bridge
