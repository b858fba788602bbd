/*
 * Writes a downloaded update package into a new private folder and starts the installer.
 * plan_install derives the file name, program and arguments from the URL; install_package creates
 * the folder, writes and closes the file, and only then calls the given start function. Every
 * failure after the folder exists removes it again through FolderGuard, while a successful start
 * leaves it in place.
 */
#include "app/update/installer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/process/process.hpp"

namespace tinkerly::update {
namespace {

// Looks at the path alone, without query or fragment, and ignores ASCII case: "setup.MSI?v=2" is
// cut to "setup.MSI" and matches. Without a ? or #, `end` is npos and substr keeps the whole URL.
bool is_msi(std::string_view url) {
    auto end = url.find_first_of("?#");
    std::string_view path = url.substr(0, end);
    if (path.size() < 4) return false;
    std::string tail(path.substr(path.size() - 4));
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".msi";
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // For the success path, where the result of close matters: some file systems report a failed
    // write only then. Setting fd_ to -1 keeps the destructor from closing the number again, which
    // might by then belong to another file.
    int release_and_close() {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// Removes the folder unless the install went through.
class FolderGuard {
public:
    explicit FolderGuard(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~FolderGuard() {
        if (!kept_) {
            // The error_code overload doesn't throw, which matters in a destructor; a folder that
            // can't be removed is left behind.
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;
    void keep() { kept_ = true; }

private:
    std::filesystem::path folder_;
    bool kept_ = false;
};

std::string write_failure(int error) {
    return "the update package could not be written: " + platform::os_error_text(error);
}

}  // namespace

InstallPlan plan_install(std::string_view url, const std::filesystem::path& folder,
                         const std::vector<std::string>& app_args) {
    InstallPlan plan;
    // An .msi can't be run by itself, so msiexec is the program and the package an argument.
    // Otherwise the package is the program, and app_args follow /ARGS at the end.
    if (is_msi(url)) {
        plan.package = folder / "tinkerly-setup.msi";
        plan.program = platform::windows_tool_path("msiexec.exe");
        plan.args = {"/i", plan.package.string(), "/passive", "/promptrestart", "AUTOLAUNCHAPP=True"};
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
    std::string pattern = (temp_root / "tinkerly-update-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so `pattern` holds the real name afterwards. The
    // folder is new and open to this user alone.
    if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(write_failure(errno));
    std::filesystem::path folder = pattern;
    FolderGuard guard(folder);

    InstallPlan plan = plan_install(url, folder, app_args);
    // O_EXCL refuses a file that already exists, and O_CLOEXEC keeps the descriptor out of the
    // started installer. Mode 0700 includes execution because an .exe package is started directly.
    // Declared after the guard, the descriptor is closed before the folder is removed.
    Fd fd(::open(plan.package.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (fd.get() < 0) return std::unexpected(write_failure(errno));
    std::string_view rest = package;
    while (!rest.empty()) {
        // write may take less than it was offered: if 4096 of 10000 bytes go out, the loop
        // continues with the remaining 5904. An interrupted call wrote nothing and is repeated.
        ssize_t wrote = ::write(fd.get(), rest.data(), rest.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(write_failure(errno));
        }
        rest.remove_prefix(static_cast<std::size_t>(wrote));
    }
    // Has to happen before the start: Linux refuses to execute a file that is still open for
    // writing.
    if (fd.release_and_close() != 0) return std::unexpected(write_failure(errno));

    auto started = start(plan.program, plan.args);
    if (!started) return std::unexpected("the installer could not be started: " + started.error());
    // The installer may still be reading the package after this function returns, so the folder
    // must stay.
    guard.keep();
    return {};
}

}  // namespace tinkerly::update
