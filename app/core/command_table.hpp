#pragma once
// The fixed table of the page's commands: name, kind and the parameters the argument reader checks, in order.
#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "app/core/command.hpp"
#include "desktop/invocation.hpp"

namespace tinkerly::core {

enum class CommandKind { main, task };
// `report_record` is read by the report record's own reader (a `Doc`), so a malformed record is refused in its
// turn, before the arguments after it.
enum class ArgType { text, boolean, json, list, text_triple, channel, report_record };

struct Param {
    std::string_view key;
    ArgType type;
    bool optional = false;
};

struct CommandSpec {
    std::string_view name;
    CommandKind kind;
    std::span<const Param> params;
};

std::span<const CommandSpec> command_table();

// Exact, case-sensitive lookup; nullptr for any other name.
const CommandSpec* find_command(std::string_view name);

// Reads the parameters one after the other; the first that fails decides the rejection text.
std::expected<CommandArgs, std::string> read_arguments(const CommandSpec& spec, const Json& args,
                                                       const desktop::Invocation& call);

}  // namespace tinkerly::core
