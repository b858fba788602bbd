/*
 * Answers commands inside the application: some start a Windows tool, some report stored or probed
 * state, and the others return a fixed value or error. An answer is either JSON, with null where
 * there is nothing to tell, or an error text.
 */
#include "app/shell/local_commands.hpp"

#include "app/shell/cpu_features.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::shell {

core::Answer start_windows_tool(const std::string& tool, const std::vector<std::string>& args) {
    // The tool runs detached, so null means only that it started; its later exit code is not seen
    // here.
    auto started = platform::spawn_detached(platform::windows_tool_path(tool), args);
    if (!started) return std::unexpected(started.error());
    return Json(nullptr);
}

core::Answer restart_computer(const core::CommandArgs&, const core::CommandContext&) {
    // /r restarts instead of powering off, and /t 0 sets the waiting time to zero seconds.
    return start_windows_tool("shutdown.exe", {"/r", "/t", "0"});
}

core::Answer open_file_history(const core::CommandArgs&, const core::CommandContext&) {
    return start_windows_tool("control.exe", {"/name", "Microsoft.FileHistory"});
}

core::Answer window_effect_from(const WindowEffectState& state) {
    auto effect = state.get();
    // An empty state is an error and not null, so the caller can tell a missing value from a
    // stored one.
    if (!effect) return std::unexpected(std::string("the window effect was never stored"));
    return Json(*effect);
}

core::Answer window_effect(const core::CommandArgs&, const core::CommandContext&) {
    return window_effect_from(window_effect_state());
}

core::Answer stt_available(const core::CommandArgs&, const core::CommandContext&) {
    return Json(speech_cpu_supported());
}

core::Answer helper_menu(const core::CommandArgs& args, const core::CommandContext&) {
    (void)args.text("label");  // only other platforms have the menu entry it names
    return Json(nullptr);
}

core::Answer answer_null(const core::CommandArgs&, const core::CommandContext&) { return Json(nullptr); }

core::Answer open_time_machine(const core::CommandArgs&, const core::CommandContext&) {
    return std::unexpected(std::string(
        "x-apple.systempreferences:com.apple.preference.TimeMachine is only on macOS"));
}

core::Answer open_full_disk_access(const core::CommandArgs&, const core::CommandContext&) {
    return std::unexpected(std::string(
        "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles is only on macOS"));
}

// Only path varies. Nothing is queried for the other fields, so trusted is true whatever the state
// of the system.
Json a11y_status_object(const std::string& path) {
    return Json{{"copies", Json::array()}, {"macos_major", nullptr}, {"needed", false}, {"outside", false},
                {"path", path},            {"trusted", true},       {"volumes", Json::array()}};
}

}  // namespace tinkerly::shell
