#pragma once
// The commands the application answers by itself (window effect, restarting, File History, the speech test
// and the ones that mean nothing on this platform).
#include <string>

#include "app/core/command.hpp"
#include "app/shell/window_setup.hpp"

namespace tinkerly::shell {

// Starts <SystemRoot>\System32\<tool> with `args`, not waited for: null, or the start error's text.
core::Answer start_windows_tool(const std::string& tool, const std::vector<std::string>& args);

core::Answer restart_computer(const core::CommandArgs&, const core::CommandContext&);
core::Answer open_file_history(const core::CommandArgs&, const core::CommandContext&);
core::Answer window_effect_from(const WindowEffectState& state);
core::Answer window_effect(const core::CommandArgs&, const core::CommandContext&);
core::Answer stt_available(const core::CommandArgs&, const core::CommandContext&);
core::Answer helper_menu(const core::CommandArgs&, const core::CommandContext&);
core::Answer answer_null(const core::CommandArgs&, const core::CommandContext&);  // tray_host, a11y_open_privacy
core::Answer open_time_machine(const core::CommandArgs&, const core::CommandContext&);
core::Answer open_full_disk_access(const core::CommandArgs&, const core::CommandContext&);
// a11y_status's fixed object around the application's path.
Json a11y_status_object(const std::string& path);

}  // namespace tinkerly::shell
