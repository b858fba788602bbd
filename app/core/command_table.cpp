/*
 * Holds the constant table of page commands and turns a call's JSON arguments into a CommandArgs
 * that fits it. The dispatcher looks the name up with find_command, then passes the entry to
 * read_arguments, which walks its parameters in declared order, checks each given value with
 * check_type and stops at the first failure. Plain values are copied into one JSON object, while
 * channels are opened through the invocation and kept in a map of their own. The table has static
 * storage, so entry pointers and parameter spans stay valid for the whole process.
 */
#include "app/core/command_table.hpp"

#include <algorithm>
#include <array>

#include "app/report/doc.hpp"

namespace tinkerly::core {
namespace {

using enum ArgType;
// Lets a parameter row end in the word `optional` instead of a bare `true`; rows without it are
// required.
constexpr bool optional = true;

// Order within a row matters, as the reader checks from left to right. Channels stand last, so
// none is opened when an earlier argument is refused.
constexpr Param kRun[] = {{"params", json}, {"onProgress", channel}};
constexpr Param kRollback[] = {{"runId", text}, {"language", text, optional}};
constexpr Param kDismiss[] = {{"category", text}, {"rootCause", text}, {"again", boolean}};
constexpr Param kLinkReport[] = {{"report", json}};
constexpr Param kRecoverPoints[] = {{"folder", text, optional}};
constexpr Param kRecoverSearch[] = {{"query", text}, {"folder", text, optional}};
constexpr Param kRecoverPreview[] = {{"id", text}};
constexpr Param kRecoverRestore[] = {{"id", text}, {"onProgress", channel}};
constexpr Param kRecoverMissing[] = {{"folder", text, optional}, {"source", text}, {"when", text, optional}};
constexpr Param kPrompt[] = {{"prompt", text}};
constexpr Param kSignIn[] = {{"lang", text}};
constexpr Param kSignInPoll[] = {{"flow", text}};
constexpr Param kPrefs[] = {{"set", json, optional}};
constexpr Param kChatEvent[] = {{"conversationId", text}, {"action", text}, {"label", text, optional}};
constexpr Param kReportProblem[] = {{"runIds", list},   {"conversationId", text, optional},
                                    {"messages", list}, {"comment", text},
                                    {"send", boolean}};
constexpr Param kSetTray[] = {{"state", text}, {"tooltip", text}, {"labels", text_triple}, {"still", boolean}};
constexpr Param kSetLocale[] = {{"locale", text}};
constexpr Param kHelperMenu[] = {{"label", text}};
constexpr Param kProgress[] = {{"onProgress", channel}};
constexpr Param kSttStop[] = {{"lang", text}};
constexpr Param kSaveReport[] = {{"name", text}, {"doc", report_record}, {"json", text}};
constexpr Param kRouterLogin[] = {{"page", text}, {"secret", text}};

constexpr auto M = CommandKind::main;
constexpr auto T = CommandKind::task;

// The kind must match the registered body, MainBody for M and TaskBody for T, or the Dispatcher
// constructor aborts. An entry with `{}` has no parameters, so whatever arguments the page sends
// are ignored.
const CommandSpec kTable[] = {
    {"run", T, kRun},
    {"rollback", T, kRollback},
    {"cancel", M, {}},
    {"forget_chats", T, {}},
    {"status", T, {}},
    {"first_scan", T, {}},
    {"history", T, {}},
    {"dismiss", T, kDismiss},
    {"watch_stop", T, {}},
    {"phone_check", T, {}},
    {"link_report", T, kLinkReport},
    {"recover_points", T, kRecoverPoints},
    {"recover_search", T, kRecoverSearch},
    {"recover_preview", T, kRecoverPreview},
    {"recover_restore", T, kRecoverRestore},
    {"recover_missing", T, kRecoverMissing},
    {"helper_needed", T, {}},
    {"helper_install", T, kPrompt},
    {"helper_uninstall", T, kPrompt},
    {"sign_in", T, kSignIn},
    {"sign_in_poll", T, kSignInPoll},
    {"sign_out", T, {}},
    {"delete_account", T, {}},
    {"prefs", T, kPrefs},
    {"chat_event", T, kChatEvent},
    {"report_problem", T, kReportProblem},
    {"set_tray", M, kSetTray},
    {"tray_promote", T, {}},
    {"tray_decline", M, {}},
    {"update_now", T, {}},
    {"set_locale", M, kSetLocale},
    {"restart", M, {}},
    {"relaunch", M, {}},
    {"window_effect", M, {}},
    {"a11y_status", M, {}},
    {"tray_host", M, {}},
    {"a11y_open_privacy", M, {}},
    {"open_file_history", M, {}},
    {"open_time_machine", M, {}},
    {"open_full_disk_access", M, {}},
    {"helper_menu", M, kHelperMenu},
    {"stt_available", M, {}},
    {"version_info", T, {}},
    {"stt_model", T, kProgress},
    {"stt_start", T, {}},
    {"stt_stop", T, kSttStop},
    {"save_report", M, kSaveReport},
    {"router_login", T, kRouterLogin},
};


std::string mismatch(const Json& value, std::string_view expected) {
    return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected);
}

// Checks one present, non-null value against its type; the reason on failure.
std::expected<void, std::string> check_type(const Param& param, const Json& value) {
    switch (param.type) {
        case text:
            if (!value.is_string()) return std::unexpected(mismatch(value, "a string"));
            return {};
        case boolean:
            if (!value.is_boolean()) return std::unexpected(mismatch(value, "a boolean"));
            return {};
        case json: return {};
        case report_record: {
            // The parsed record serves only to find an error here; the body later gets the raw
            // JSON.
            auto doc = report::read_doc(value);
            if (!doc) return std::unexpected(doc.error());
            return {};
        }
        case list:
        case text_triple:
            if (!value.is_array()) {
                return std::unexpected(mismatch(value, param.type == list ? "a sequence" : "an array of length 3"));
            }
            // Only the triple has a fixed length: two labels give "invalid length 2, expected an
            // array of length 3", while an empty list passes.
            if (param.type == text_triple && value.size() != 3) {
                return std::unexpected("invalid length " + std::to_string(value.size()) + ", expected an array of length 3");
            }
            for (const auto& item : value) {
                if (!item.is_string()) return std::unexpected(mismatch(item, "a string"));
            }
            return {};
        case channel:
            // The key is looked up only once the value is known to be an object that holds it. The
            // id must be unsigned because read_arguments reads it as a 64-bit unsigned number.
            if (!value.is_object() || !value.contains(desktop::kChannelKey) ||
                !value[desktop::kChannelKey].is_number_unsigned()) {
                return std::unexpected(mismatch(value, "a channel"));
            }
            return {};
    }
    return {};
}

}  // namespace

std::span<const CommandSpec> command_table() { return kTable; }

const CommandSpec* find_command(std::string_view name) {
    auto it = std::find_if(std::begin(kTable), std::end(kTable), [&](const CommandSpec& c) { return c.name == name; });
    // Points into the static table, so run_task can go on using it after dispatch_command has
    // returned.
    return it == std::end(kTable) ? nullptr : &*it;
}

std::expected<CommandArgs, std::string> read_arguments(const CommandSpec& spec, const Json& args,
                                                       const desktop::Invocation& call) {
    Json values = Json::object();
    std::map<std::string, desktop::ChannelPtr, std::less<>> channels;
    // With anything but an object each value stays unset: optional parameters are skipped and the
    // first required one is reported missing.
    const bool is_object = args.is_object();
    for (const Param& param : spec.params) {
        const std::string key(param.key);
        auto invalid = [&](const std::string& reason) {
            return std::unexpected("invalid args `" + key + "` for command `" + std::string(spec.name) + "`: " + reason);
        };
        const Json* value = nullptr;
        if (is_object) {
            auto it = args.find(key);
            if (it != args.end()) value = &*it;
        }
        // A required JSON parameter accepts null as a value; every other null counts as "not given".
        bool absent = value == nullptr || (value->is_null() && !(param.type == json && !param.optional));
        if (absent) {
            // An optional null is left out of `values` just like a missing key, so optional_text
            // and optional_json give nullopt.
            if (param.optional) continue;
            // A null for a required text is not caught here but goes on to check_type, which
            // refuses it as a wrong type.
            if (value == nullptr) return invalid("command " + std::string(spec.name) + " missing required key " + key);
        }
        if (auto ok = check_type(param, *value); !ok) return invalid(ok.error());
        if (param.type == channel) {
            auto id = (*value)[desktop::kChannelKey].get<std::uint64_t>();
            desktop::ChannelPtr opened = call.open_channel ? call.open_channel(id) : nullptr;
            // A missing opener and one that returns null end in the same rejection, so a stored
            // channel is never null.
            if (!opened) return invalid("invalid type: map, expected a channel");
            channels.emplace(key, std::move(opened));
        } else {
            // Keys the table does not declare are never copied, so a body cannot see them.
            values[key] = *value;
        }
    }
    return CommandArgs(std::move(values), std::move(channels));
}

}  // namespace tinkerly::core
