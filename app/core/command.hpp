#pragma once
// What a command body sees. The dispatcher has already read and checked the arguments against the command
// table (app/core/command_table.cpp), so the accessors below cannot fail for a declared parameter.
#include <asio/awaitable.hpp>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/app_handle.hpp"
#include "desktop/channel.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::core {

// One JSON value, or one error text that rejects the page's call.
using Answer = std::expected<Json, std::string>;

class CommandArgs {
public:
    CommandArgs() = default;
    CommandArgs(Json values, std::map<std::string, desktop::ChannelPtr, std::less<>> channels)
        : values_(std::move(values)), channels_(std::move(channels)) {}

    // Required text / boolean / JSON / list parameters.
    std::string text(std::string_view key) const { return values_.at(std::string(key)).get<std::string>(); }
    bool boolean(std::string_view key) const { return values_.at(std::string(key)).get<bool>(); }
    const Json& json(std::string_view key) const { return values_.at(std::string(key)); }
    std::vector<std::string> texts(std::string_view key) const {
        return values_.at(std::string(key)).get<std::vector<std::string>>();
    }
    // Optional parameters: nullopt when the key was missing or null.
    std::optional<std::string> optional_text(std::string_view key) const {
        auto it = values_.find(std::string(key));
        if (it == values_.end() || it->is_null()) return std::nullopt;
        return it->get<std::string>();
    }
    std::optional<Json> optional_json(std::string_view key) const {
        auto it = values_.find(std::string(key));
        if (it == values_.end() || it->is_null()) return std::nullopt;
        return *it;
    }
    // A channel parameter; never null for a declared channel parameter.
    desktop::ChannelPtr channel(std::string_view key) const {
        auto it = channels_.find(key);
        return it == channels_.end() ? nullptr : it->second;
    }

private:
    Json values_ = Json::object();
    std::map<std::string, desktop::ChannelPtr, std::less<>> channels_;
};

struct CommandContext {
    std::shared_ptr<desktop::AppHandle> app;  // never null inside the application
    std::string window_label;                // the window whose page made the call
};

// Main-thread bodies run inside the dispatcher; task bodies run as a coroutine on the runtime.
// Register free functions (or captureless lambdas): a task body's frame must not point into a temporary.
using MainBody = std::function<Answer(const CommandArgs&, const CommandContext&)>;
using TaskBody = std::function<asio::awaitable<Answer>(CommandArgs, CommandContext)>;
using Body = std::variant<MainBody, TaskBody>;

// Command bodies by name. Each module adds its own (register_*_commands); names missing here answer
// "not available yet".
using CommandBodies = std::map<std::string, Body, std::less<>>;

}  // namespace tinkerly::core
