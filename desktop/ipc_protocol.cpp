/*
 * Turns messages from the page into checked calls and builds the JavaScript texts that go back.
 * Parsing runs through size, JSON form, repeated keys, token, id, command and arguments, and the
 * first failed check ends it. The answer, channel and event builders keep no state and pass their
 * values through to_json_text, so these land in the script as literals.
 */
#include "desktop/ipc_protocol.hpp"

#include <set>
#include <vector>

#include "desktop/ipc_bootstrap_js.hpp"

namespace tinkerly::desktop {

std::expected<IpcRequest, IpcError> parse_ipc_message(std::string_view text, std::string_view token) {
    if (text.size() > kMaxIpcMessageBytes) {
        return std::unexpected(IpcError{0, "message too large (" + std::to_string(text.size()) + " bytes)"});
    }
    // A key given twice in one object is refused: the reader would otherwise keep one of them silently.
    std::vector<std::set<std::string>> keys_by_depth;
    bool duplicate = false;
    // Each open object has its own set of keys, so {"a":{"x":1},"b":{"x":2}} passes while
    // {"x":1,"x":2} raises the flag. Arrays push nothing.
    Json::parser_callback_t track_keys = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) keys_by_depth.emplace_back();
        if (event == Json::parse_event_t::object_end && !keys_by_depth.empty()) keys_by_depth.pop_back();
        if (event == Json::parse_event_t::key && !keys_by_depth.empty() &&
            !keys_by_depth.back().insert(parsed.get<std::string>()).second) {
            duplicate = true;
        }
        return true;
    };
    // With exceptions off, broken text comes back as a discarded value.
    Json message = Json::parse(text, track_keys, false);
    if (message.is_discarded() || !message.is_object()) {
        return std::unexpected(IpcError{0, "message is not a JSON object"});
    }
    if (duplicate) return std::unexpected(IpcError{0, "message has a key given twice in one object"});
    auto field = [&](const char* key) -> const Json* {
        auto it = message.find(key);
        return it == message.end() ? nullptr : &*it;
    };
    // The token is compared before the id is read, so a message without the right one gets error
    // id 0, whatever id it sent.
    const Json* sent_token = field("token");
    if (!sent_token || !sent_token->is_string() || sent_token->get_ref<const std::string&>() != token) {
        return std::unexpected(IpcError{0, "message without a valid token"});
    }
    const Json* id = field("id");
    if (!id || !id->is_number_unsigned()) return std::unexpected(IpcError{0, "message without a call id"});
    IpcRequest request;
    request.id = id->get<std::uint64_t>();
    // From here on errors carry the call's own id, so they can be matched to a pending call.
    const Json* cmd = field("cmd");
    if (!cmd || !cmd->is_string()) return std::unexpected(IpcError{request.id, "message without a command name"});
    request.command = cmd->get<std::string>();
    if (const Json* args = field("args")) {
        if (!args->is_object()) return std::unexpected(IpcError{request.id, "command arguments must be an object"});
        request.args = std::move(*args);
    }
    return request;
}

std::string answer_script(std::uint64_t id, bool ok, const Json& value,
                          const std::map<std::uint64_t, std::uint64_t>& channel_counts) {
    Json counts = Json::object();
    for (const auto& [channel, count] : channel_counts) counts[std::to_string(channel)] = count;
    // The && guard turns the script into a no-op where the object is not defined. Counts of {2: 5}
    // are written as {"2":5}.
    return "window.__TINKERLY_IPC__&&window.__TINKERLY_IPC__.__answer(" + std::to_string(id) + "," +
           (ok ? "true" : "false") + "," + to_json_text(value) + "," + to_json_text(counts) + ")";
}

std::string channel_script(std::uint64_t channel, std::uint64_t index, const Json& message) {
    return "window.__TINKERLY_IPC__&&window.__TINKERLY_IPC__.__channel(" + std::to_string(channel) + "," +
           std::to_string(index) + "," + to_json_text(message) + ")";
}

std::string event_script(std::string_view event, const Json& payload) {
    return "window.__TINKERLY_IPC__&&window.__TINKERLY_IPC__.__event(" + to_json_text(Json(std::string(event))) +
           "," + to_json_text(payload) + ")";
}

std::string bootstrap_script(std::string_view token) {
    std::string script(kIpcBootstrapJs);
    constexpr std::string_view marker = "@TOKEN@";
    // Replaces the first marker only, and replace throws if there is none. The token goes in
    // unescaped, so it must fit inside a JavaScript string literal.
    script.replace(script.find(marker), marker.size(), token);
    return script;
}

}  // namespace tinkerly::desktop
