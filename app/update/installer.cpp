/*
 * Writes an update package to disk and starts its installer. install_package creates a private
 * folder, asks plan_install which file to write and which program to run with which arguments,
 * writes and closes the file, then calls start. A FolderGuard removes the folder if a later step
 * fails.
 */
#include "app/update/installer.hpp"

#include <system_error>

#include "platform/files/file.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::update {
namespace {

bool is_msi(std::string_view url) {
    // Query and fragment are cut first, so "setup.MSI?v=2" gives the path "setup.MSI" and the tail
    // ".msi". Without either, end is npos and substr keeps the whole address.
    auto end = url.find_first_of("?#");
    std::string_view path = url.substr(0, end);
    if (path.size() < 4) return false;
    std::string tail(path.substr(path.size() - 4));
    // Lowers ASCII letters only, so the result doesn't depend on the locale.
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".msi";
}

// Removes the folder unless the install went through.
class FolderGuard {
public:
    explicit FolderGuard(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~FolderGuard() {
        if (!kept_) {
            std::error_code ignored;
            // The error_code overload is used because an exception leaving a destructor would end
            // the program.
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    // A copy would remove the folder at its own end, even while the original still needs it.
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;
    void keep() { kept_ = true; }

private:
    std::filesystem::path folder_;
    bool kept_ = false;
};

std::string write_failure(const std::string& error) { return "the update package could not be written: " + error; }

}  // namespace

InstallPlan plan_install(std::string_view url, const std::filesystem::path& folder,
                         const std::vector<std::string>& app_args) {
    InstallPlan plan;
    if (is_msi(url)) {
        plan.package = folder / "tinkerly-setup.msi";
        plan.program = platform::windows_tool_path("msiexec.exe");
        plan.args = {"/i", platform::to_utf8(plan.package), "/passive", "/promptrestart", "AUTOLAUNCHAPP=True"};
    } else {
        plan.package = folder / "tinkerly-setup.exe";
        plan.program = plan.package;
        plan.args = {"/P", "/UPDATE", "/ARGS"};
        plan.args.insert(plan.args.end(), app_args.begin(), app_args.end());
    }
    return plan;
}

std::expected<void, std::string> install_package(std::string_view url, std::string_view package,
                                                 const std::filesystem::path& temp_root,
                                                 const std::vector<std::string>& app_args,
                                                 const StartProgram& start) {
    auto folder = platform::create_private_folder(temp_root, "tinkerly-update-");
    if (!folder) return std::unexpected(write_failure(folder.error()));
    // Declared before file, so on an early return file is destroyed first and the folder is
    // removed after it.
    FolderGuard guard(*folder);

    InstallPlan plan = plan_install(url, *folder, app_args);
    auto file = platform::OutputFile::create_new_private(plan.package);
    if (!file) return std::unexpected(write_failure(file.error()));
    if (auto written = file->write_all(package); !written) return std::unexpected(write_failure(written.error()));
    // Closed before the installer starts: Windows runs no file that is open for writing.
    if (auto closed = file->close(); !closed) return std::unexpected(write_failure(closed.error()));

    auto started = start(plan.program, plan.args);
    if (!started) return std::unexpected("the installer could not be started: " + started.error());
    // start doesn't wait for the program, so the installer may still need the package when this
    // function returns.
    guard.keep();
    return {};
}

}  // namespace tinkerly::update
