/*
 * Recognises the probe switch among the arguments and builds the JSON line that answers it.
 */
#include "app/core/probe.hpp"

#include <algorithm>

#include "platform/base/json.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::core {

bool wants_a11y_status(std::span<const std::string_view> args) {
    return std::ranges::any_of(args, [](std::string_view a) { return a == "--a11y-status"; });
}

std::string a11y_status_line(const std::filesystem::path& path) {
    Json status = Json::object();
    // The output has `path` first, although it is set second.
    status["trusted"] = true;
    status["path"] = platform::to_utf8(path);
    return to_json_text(status) + "\n";
}

}  // namespace tinkerly::core
