#pragma once
// The save_report command: device facts, the PDF and the JSON text written into Downloads, never replacing a file.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/command.hpp"
#include "app/report/doc.hpp"
#include "app/report/new_file.hpp"

namespace tinkerly::report {

// What the command asks of the machine; tests replace any of it.
struct ReportEnvironment {
    std::function<std::expected<std::filesystem::path, std::string>()> downloads_dir;
    std::function<std::optional<std::string>()> computer_name;  // the raw COMPUTERNAME variable
    std::function<std::optional<std::string>(const std::vector<std::string>&)> run_reg_exe;
    std::shared_ptr<FileSeam> files = system_files();
};

// Downloads from the known folders, COMPUTERNAME from the environment, the real reg.exe runner and files.
ReportEnvironment system_environment();

// The last component of `name` read as a Windows path, or nothing when it has none or when Windows could not
// hold it as a file name (":" and the other reserved characters, control characters, device names).
std::optional<std::string> report_file_name(std::string_view name);

// `name` with its extension (text after the last "." that is not the first character) set to `extension`.
std::string with_extension(std::string_view name, std::string_view extension);

// The data of the REG_SZ value `name` in the output of a reg.exe query.
std::optional<std::string> reg_value_text(std::string_view output, std::string_view name);

// The Windows edition and version from the CurrentVersion key's query output.
std::optional<std::string> system_text(std::string_view output);

DeviceFacts read_device_facts(const ReportEnvironment& env);

core::Answer save_report(std::string_view name, const Json& doc, std::string_view json,
                         const ReportEnvironment& env);

// Adds the main-thread body of "save_report".
void register_report_commands(core::CommandBodies& bodies);

}  // namespace tinkerly::report
