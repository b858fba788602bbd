// Child processes on Linux: posix_spawn, waitpid and environ.
#include "platform/process/process.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/process/process_os.hpp"

extern char** environ;

namespace tinkerly::platform {
namespace {

// Sole owner of a descriptor; a copy would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        // Marks it closed, so the destructor does not close a number the kernel may have given to
        // another file since.
        fd_ = -1;
    }

private:
    int fd_;
};

// Pairs init with destroy on every way out; it must outlive the posix_spawn call that reads it.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// The merged environment as owned strings plus a pointer table.
struct Environment {
    std::vector<std::string> entries;
    std::vector<char*> pointers;

    explicit Environment(const EnvironmentChanges& changes) {
        for (const auto& [key, value] : merged_environment(changes)) entries.push_back(key + "=" + value);
        // Taken only once entries is complete: growth moves the strings, and a short string keeps
        // its characters inside itself, so earlier pointers would dangle. For the same reason a
        // copy of this struct would point into the original.
        for (auto& s : entries) pointers.push_back(s.data());
        // posix_spawn finds the end of the table by this null.
        pointers.push_back(nullptr);
    }
};

// Built like Environment, with the same rule for its pointers. The first string is both the file
// to run and the child's argv[0].
struct Argv {
    std::vector<std::string> strings;
    std::vector<char*> pointers;
    Argv(const std::filesystem::path& program, const std::vector<std::string>& args) {
        strings.push_back(program.string());
        strings.insert(strings.end(), args.begin(), args.end());
        for (auto& s : strings) pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
};

// Collects the child, which otherwise stays a zombie. A child that ends with exit(3) gives 3; one
// killed by a signal, or a failed wait, gives -1.
int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

namespace os {

std::vector<std::pair<std::string, std::string>> current_environment() {
    std::vector<std::pair<std::string, std::string>> values;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        auto eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        // Split at the first '=', so "A=b=c" is A with the value "b=c".
        values.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    }
    return values;
}

bool set_environment_variable(const std::string& name, const std::string& value) {
    // The 0 means do not overwrite: a variable that exists keeps its value and the call still
    // succeeds.
    return ::setenv(name.c_str(), value.c_str(), 0) == 0;
}

}  // namespace os

std::expected<std::filesystem::path, std::string> current_executable() {
    std::error_code error;
    // The kernel keeps this link to the running file, so the result does not depend on argv[0] or
    // the current folder.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::unexpected(os_error_text(error.value()));
    return path;
}

std::string os_error_text(int error_number) { return errno_text(error_number); }

std::expected<CapturedOutput, std::string> run_and_capture(const std::filesystem::path& program,
                                                           const std::vector<std::string>& args,
                                                           const EnvironmentChanges& env,
                                                           std::size_t max_output) {
    int fds[2];
    // Close-on-exec keeps both ends out of children that other threads start meanwhile; one
    // holding the write end would delay the end of our read.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(os_error_text(errno));
    FileDescriptor read_end(fds[0]);
    FileDescriptor write_end(fds[1]);

    SpawnActions actions;
    // The duplicate does not carry close-on-exec, so the child keeps its standard output while the
    // pipe's original descriptors close.
    posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A child that reads its input meets the end at once instead of waiting on ours.
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    Argv argv(program, args);
    Environment environment(env);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, argv.strings[0].c_str(), actions.get(), nullptr, argv.pointers.data(),
                           environment.pointers.data());
    // Our copy must go before the loop, or read would never report the end of the stream.
    write_end.reset();
    // posix_spawn returns its error code; errno is not used.
    if (rc != 0) return std::unexpected(os_error_text(rc));

    CapturedOutput out;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(read_end.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // With max_output 10000, a first full read keeps 8192 bytes, the second 1808 and later
        // ones none. The inner min keeps the subtraction from going below zero.
        std::size_t room = max_output - std::min(max_output, out.standard_output.size());
        out.standard_output.append(buffer, std::min<std::size_t>(room, static_cast<std::size_t>(n)));
    }
    // Waiting comes after the reading: a child blocked on a full pipe would never exit. The read
    // ends only when every holder of the write end has closed it, including processes the child
    // started.
    out.exit_code = wait_for(pid);
    return out;
}

std::expected<void, std::string> spawn_detached(const std::filesystem::path& program,
                                                const std::vector<std::string>& args,
                                                const EnvironmentChanges& env) {
    SpawnActions actions;
    // Only the input is replaced; output and errors go where this process's own go.
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    Argv argv(program, args);
    Environment environment(env);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, argv.strings[0].c_str(), actions.get(), nullptr, argv.pointers.data(),
                           environment.pointers.data());
    if (rc != 0) return std::unexpected(os_error_text(rc));
    // The thread blocks until the child exits, however long that takes, and takes pid by value
    // because this function returns first.
    std::thread([pid] { wait_for(pid); }).detach();
    return {};
}

}  // namespace tinkerly::platform
