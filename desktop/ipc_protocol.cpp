/*
 * Turns the page's JSON messages into checked requests and builds the JavaScript that carries the
 * core's side back. parse_ipc_message checks in a fixed order: size, JSON form, token, id,
 * command, arguments. An error names the call only once token and id have been accepted, so its
 * answer can go to the right place. On the way out, each entry function writes one array led by a
 * kind number (0 channel message, 1 answer, 2 event), and batch_script joins such arrays into one
 * call.
 */
#include "desktop/ipc_protocol.hpp"

#include <optional>

#include "platform/base/json_read.hpp"

#include "desktop/ipc_bootstrap_js.hpp"

namespace tinkerly::desktop {

namespace {

// The top level's "token" and "id" of a message too deep to be read whole, taken from the reader's events
// without building anything; 0 unless the token is ours.
class TopLevelFields {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return scalar(); }
    bool boolean(bool) { return scalar(); }
    bool number_integer(number_integer_t) { return scalar(); }
    // The reader reports whole numbers from zero up here and negative ones through number_integer,
    // so an id of -1 leaves 0. In {"id":8,"args":{"id":5}} the inner id arrives at depth 2 and is
    // passed over.
    bool number_unsigned(number_unsigned_t value) {
        if (depth_ == 1 && key_ == "id") id = value;
        return scalar();
    }
    bool number_float(number_float_t, const string_t&) { return scalar(); }
    bool string(string_t& value) {
        if (depth_ == 1 && key_ == "token") token = value;
        return scalar();
    }
    bool binary(binary_t&) { return scalar(); }
    bool start_object(std::size_t) { return open(); }
    bool start_array(std::size_t) { return open(); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(string_t& name) {
        if (depth_ == 1) key_ = name;
        return true;
    }
    // Ends the scan at broken text; what was collected before that point stays.
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) { return false; }

    // Stays empty without a top-level token string, and an empty optional equals no text, not even
    // an empty one.
    std::optional<std::string> token;
    std::uint64_t id = 0;

private:
    bool scalar() {
        if (depth_ == 1) key_.clear();
        return true;
    }
    bool open() {
        if (depth_ == 1) key_.clear();
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }
    // 1 directly inside the outermost object or array, the only depth at which key_ is kept. A
    // top-level array reports no keys there, so nothing is taken from it.
    std::size_t depth_ = 0;
    std::string key_;
};

// The scan goes on past the part that was too deep, so a token standing after it still counts.
// That is why the comparison waits until the end: the id may be seen before the token.
std::uint64_t call_id_of_deep_message(std::string_view text, std::string_view token) {
    TopLevelFields fields;
    (void)Json::sax_parse(text, &fields);
    return fields.token == token ? fields.id : 0;
}

}  // namespace

std::expected<IpcRequest, IpcError> parse_ipc_message(std::string_view text, std::string_view token) {
    // A message of exactly 16777216 bytes still passes; one byte more is refused with id 0, since
    // nothing has been read yet.
    if (text.size() > kMaxIpcMessageBytes) {
        return std::unexpected(IpcError{0, "message too large (" + std::to_string(text.size()) + " bytes)"});
    }
    // A key given twice in one object is refused: the reader would otherwise keep one of them silently.
    auto parsed = parse_json(text, DuplicateKeys::refuse);
    if (!parsed) {
        switch (parsed.error().kind) {
            case JsonReadError::Kind::duplicate_key:
                return std::unexpected(IpcError{0, "message has a key given twice in one object"});
            case JsonReadError::Kind::too_deep:
                // Well formed as far as it was read, so the caller can still be told.
                return std::unexpected(IpcError{call_id_of_deep_message(text, token),
                                                "message nested deeper than " + std::to_string(kMaxJsonDepth) +
                                                    " levels"});
            case JsonReadError::Kind::syntax: break;
        }
        return std::unexpected(IpcError{0, "message is not a JSON object"});
    }
    Json& message = *parsed;
    if (!message.is_object()) return std::unexpected(IpcError{0, "message is not a JSON object"});
    // The pointer leads into message, and null means the key is absent.
    auto field = [&](const char* key) -> const Json* {
        auto it = message.find(key);
        return it == message.end() ? nullptr : &*it;
    };
    // Checked before the id is looked at, so a message with a foreign token is refused with id 0
    // even when it carries a usable id.
    const Json* sent_token = field("token");
    if (!sent_token || !sent_token->is_string() || sent_token->get_ref<const std::string&>() != token) {
        return std::unexpected(IpcError{0, "message without a valid token"});
    }
    const Json* id = field("id");
    if (!id || !id->is_number_unsigned()) return std::unexpected(IpcError{0, "message without a call id"});
    IpcRequest request;
    request.id = id->get<std::uint64_t>();
    const Json* cmd = field("cmd");
    if (!cmd || !cmd->is_string()) return std::unexpected(IpcError{request.id, "message without a command name"});
    request.command = cmd->get<std::string>();
    // Absent args leave the empty object that IpcRequest starts with; an explicit null is refused,
    // as it is no object.
    if (const Json* args = field("args")) {
        if (!args->is_object()) return std::unexpected(IpcError{request.id, "command arguments must be an object"});
        request.args = std::move(*args);
    }
    return request;
}

std::string channel_entry(std::uint64_t channel, std::uint64_t index, const Json& message) {
    return "[0," + std::to_string(channel) + "," + std::to_string(index) + "," + to_json_text(message) + "]";
}

std::string answer_entry(std::uint64_t id, bool ok, const Json& value,
                         const std::map<std::uint64_t, std::uint64_t>& channel_counts) {
    // Starts as an object so that no channels give {} and not null. Keys of a JSON object are
    // text, hence to_string: channel 2 with count 5 becomes {"2":5}.
    Json counts = Json::object();
    for (const auto& [channel, count] : channel_counts) counts[std::to_string(channel)] = count;
    return "[1," + std::to_string(id) + "," + (ok ? "true" : "false") + "," + to_json_text(value) + "," +
           to_json_text(counts) + "]";
}

std::string event_entry(std::string_view event, const Json& payload) {
    return "[2," + to_json_text(Json(std::string(event))) + "," + to_json_text(payload) + "]";
}

// Entries are pasted in unchanged, so each must already be a valid JavaScript literal. An empty
// list gives a call with [], which PageDelivery uses to ask whether the page can take a script at
// all.
std::string batch_script(const std::vector<std::string>& entries) {
    constexpr std::string_view head = "window.__TINKERLY_IPC__.__batch([";
    // The 2 is for the closing "])", and each entry counts one comma. Entries of 10 and 20
    // characters add 32, of which 31 are used.
    std::size_t size = head.size() + 2;
    for (const auto& entry : entries) size += entry.size() + 1;
    std::string script;
    script.reserve(size);
    script += head;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) script += ',';
        script += entries[i];
    }
    script += "])";
    return script;
}

// The token goes in unescaped, inside a JavaScript string literal, so it must hold no quote,
// backslash or line break. The marker must be present: without it, replace gets npos and throws
// std::out_of_range.
std::string bootstrap_script(std::string_view token) {
    std::string script(kIpcBootstrapJs);
    constexpr std::string_view marker = "@TOKEN@";
    script.replace(script.find(marker), marker.size(), token);
    return script;
}

}  // namespace tinkerly::desktop
