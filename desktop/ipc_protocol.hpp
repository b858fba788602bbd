#pragma once
// The wire format between the page and the core. Page -> core: one JSON text per message,
// {"token": T, "id": N, "cmd": NAME, "args": {...}}. Core -> page: calls into the bootstrap script's
// window.__TINKERLY_IPC__.__batch (answers, channel messages, events).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/json.hpp"

namespace tinkerly::desktop {

// Anything larger is refused before it is parsed.
inline constexpr std::size_t kMaxIpcMessageBytes = 16u << 20;

struct IpcRequest {
    std::uint64_t id = 0;
    std::string command;
    Json args = Json::object();
};

struct IpcError {
    std::uint64_t id = 0;  // 0 when the message did not even carry a usable id
    std::string message;
};

// Checks size, JSON form, token and fields. Nothing is acted on when this fails.
std::expected<IpcRequest, IpcError> parse_ipc_message(std::string_view text, std::string_view token);

// What the core sends the page travels in batches: each of these is one element of a batch, and
// batch_script hands a list of them to the page in their order, in one evaluation.
std::string channel_entry(std::uint64_t channel, std::uint64_t index, const Json& message);
std::string answer_entry(std::uint64_t id, bool ok, const Json& value,
                         const std::map<std::uint64_t, std::uint64_t>& channel_counts);
std::string event_entry(std::string_view event, const Json& payload);
std::string batch_script(const std::vector<std::string>& entries);

// The script that defines window.__TINKERLY_IPC__, with the page's secret token filled in.
std::string bootstrap_script(std::string_view token);

}  // namespace tinkerly::desktop
