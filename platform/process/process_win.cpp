// Child processes on Windows: CreateProcessW with a UTF-16 command line and environment block, standard
// output through an anonymous pipe. Only system calls and conversions live here; the environment rules and
// the quoting are in process.cpp.
#include "platform/process/process.hpp"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>
#include <cwctype>
#include <thread>

#include "platform/base/win32.hpp"
#include "platform/process/process_os.hpp"

namespace tinkerly::platform {
namespace {

using win::Handle;
using win::narrow;
using win::widen;

// Starts Windows child processes and reads back what they print. run_and_capture and
// spawn_detached both go through start, which opens NUL for the streams nobody reads and hands a
// request to os::start_process; that one builds the list of inheritable handles and calls
// CreateProcessW. Errors leave os::start_process as plain numbers, and start turns them into text
// with os_error_text. Order matters around the pipe: the parent must drop its own write end after
// the start and before reading, or the read loop would not see the end.
Handle open_null(DWORD access) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return Handle(::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                nullptr));
}

struct Started {
    Handle process;
};

// The attribute list that names the only handles a child inherits.
class InheritOnly {
public:
    explicit InheritOnly(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        // The first call gets no list on purpose: it fails but writes the number of bytes needed
        // into size, and the second call then initialises a buffer of that length.
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        // The attribute list keeps a pointer to the handle array, not a copy, so handles_ is a
        // member and must stay unchanged for as long as the list is in use.
        if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                         handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
            ::DeleteProcThreadAttributeList(list);
            return;
        }
        // Set after both steps succeeded, so a null get() means failure, and the destructor
        // deletes just a list that was completed. A list that was initialised but not filled is
        // deleted in the branch above.
        list_ = list;
    }
    // A copy would point into the other object's storage_ and delete the same list twice.
    InheritOnly(const InheritOnly&) = delete;
    InheritOnly& operator=(const InheritOnly&) = delete;
    ~InheritOnly() {
        if (list_) ::DeleteProcThreadAttributeList(list_);
    }
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// A null output sends the child's standard output to NUL; its standard error goes there in either
// case. The two NUL handles need to live until start_process returns, since the child then holds
// its own.
std::expected<Started, std::string> start(const std::filesystem::path& program, const std::vector<std::string>& args,
                                          const EnvironmentChanges& env, HANDLE output) {
    Handle null_in = open_null(GENERIC_READ);
    Handle null_out = open_null(GENERIC_WRITE);
    auto started = os::start_process({program.wstring(), widen(windows_command_line(program, args)),
                                      os::environment_block(env), true, null_in.get(),
                                      output ? output : null_out.get(), null_out.get()});
    if (!started) return std::unexpected(os_error_text(static_cast<int>(started.error())));
    return Started{Handle(*started)};
}

}  // namespace

namespace os {

std::vector<std::pair<std::string, std::string>> current_environment() {
    std::vector<std::pair<std::string, std::string>> values;
    wchar_t* block = ::GetEnvironmentStringsW();
    if (!block) return values;
    // The block is a run of null-terminated strings closed by an empty one, so "A=1\0B=2\0\0"
    // gives two steps and then stops at the empty string.
    for (const wchar_t* e = block; *e; e += std::wcslen(e) + 1) {
        std::wstring_view entry(e);
        // Names that start with '=' are the drive's current folders, not variables.
        auto eq = entry.find(L'=', 1);
        if (entry.starts_with(L'=') || eq == std::wstring_view::npos) continue;
        // The split is at the first '=' after the name, so "P=a=b" becomes "P" and "a=b".
        values.emplace_back(narrow(entry.substr(0, eq)), narrow(entry.substr(eq + 1)));
    }
    ::FreeEnvironmentStringsW(block);
    return values;
}

std::wstring environment_block(const EnvironmentChanges& changes) {
    std::vector<std::wstring> entries;
    for (const auto& [name, value] : merged_environment(changes)) entries.push_back(widen(name) + L"=" + widen(value));
    // Windows expects the block in alphabetical order, ignoring case and locale; the TRUE argument
    // asks for the case to be ignored.
    std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    });
    std::wstring block;
    for (const auto& e : entries) {
        block += e;
        block.push_back(L'\0');
    }
    // The extra null closes the block: entries A=1 and B=2 give "A=1\0B=2\0\0".
    block.push_back(L'\0');
    return block;
}

// On success the caller owns the returned process handle and must close it; on failure the value
// is the GetLastError code.
std::expected<void*, unsigned long> start_process(StartRequest request) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | (request.no_window ? CREATE_NO_WINDOW : 0);
    // The three handles count as a set: if one is null, none is passed on and the child inherits
    // no handles.
    const bool handles = request.standard_input && request.standard_output && request.standard_error;
    // Declared outside the branch because startup.lpAttributeList points into it, so it has to
    // outlive the CreateProcessW call.
    std::optional<InheritOnly> inherit;
    if (handles) {
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = request.standard_input;
        startup.StartupInfo.hStdOutput = request.standard_output;
        startup.StartupInfo.hStdError = request.standard_error;
        // A handle named twice makes the list invalid.
        std::vector<HANDLE> list{request.standard_input};
        for (HANDLE h : {request.standard_output, request.standard_error})
            if (std::find(list.begin(), list.end(), h) == list.end()) list.push_back(h);
        inherit.emplace(std::move(list));
        if (!inherit->get()) return std::unexpected(::GetLastError());
        startup.lpAttributeList = inherit->get();
        // Without this flag CreateProcessW would read startup as the plain structure and ignore
        // the attribute list.
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    PROCESS_INFORMATION info{};
    // Inheritance must be on for the handle list to work; the list then narrows it to the named
    // handles. CreateProcessW may write into the command line, so it gets the request's own
    // mutable buffer.
    if (!::CreateProcessW(request.program.c_str(), request.command_line.data(), nullptr, nullptr,
                          handles ? TRUE : FALSE, flags, request.environment.data(), nullptr, &startup.StartupInfo,
                          &info))
        return std::unexpected(::GetLastError());
    ::CloseHandle(info.hThread);
    return info.hProcess;
}

bool set_environment_variable(const std::string& name, const std::string& value) {
    // Both the C runtime's copy (getenv) and the process's own block (children, GetEnvironmentStringsW).
    return ::_putenv_s(name.c_str(), value.c_str()) == 0 &&
           ::SetEnvironmentVariableW(widen(name).c_str(), widen(value).c_str()) != 0;
}

}  // namespace os

std::string os_error_text(int error_number) {
    wchar_t* buffer = nullptr;
    // IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments are passed for
    // them. The system allocates the buffer, hence the LocalFree below.
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, static_cast<DWORD>(error_number), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                               reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string message = n ? narrow(std::wstring_view(buffer, n)) : "Unknown error";
    if (buffer) ::LocalFree(buffer);
    // System messages end in a full stop and a line break, which would sit badly before the
    // suffix: "Not found.\r\n" with code 2 becomes "Not found (os error 2)".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message + " (os error " + std::to_string(error_number) + ")";
}

std::expected<std::filesystem::path, std::string> current_executable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return std::unexpected(os_error_text(static_cast<int>(::GetLastError())));
        // A path that does not fit is cut and the returned length equals the buffer size, so just
        // a smaller n proves the path is whole. Otherwise the buffer doubles: 260, 520, 1040 and
        // so on.
        if (n < path.size()) {
            path.resize(n);
            return std::filesystem::path(path);
        }
        path.resize(path.size() * 2);
    }
}

std::expected<CapturedOutput, std::string> run_and_capture(const std::filesystem::path& program,
                                                           const std::vector<std::string>& args,
                                                           const EnvironmentChanges& env,
                                                           std::size_t max_output) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_raw = nullptr;
    HANDLE write_raw = nullptr;
    if (!::CreatePipe(&read_raw, &write_raw, &inherit, 0))
        return std::unexpected(os_error_text(static_cast<int>(::GetLastError())));
    Handle read_end(read_raw);
    Handle write_end(write_raw);
    // Only the child's end is inherited.
    ::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);

    auto started = start(program, args, env, write_end.get());
    // While this process holds a write end, the pipe cannot end and the loop below would wait
    // forever after the child has exited.
    write_end.reset();
    if (!started) return std::unexpected(started.error());

    CapturedOutput out;
    char buffer[8192];
    DWORD n = 0;
    while (::ReadFile(read_end.get(), buffer, sizeof buffer, &n, nullptr) && n > 0) {
        // Output beyond max_output is read and thrown away, because a child facing a full pipe
        // would block and not exit. With a limit of 10000, a first read of 8192 is kept whole, the
        // next adds at most 1808, and later ones add nothing. The inner min keeps the unsigned
        // subtraction from wrapping.
        std::size_t room = max_output - std::min(max_output, out.standard_output.size());
        out.standard_output.append(buffer, std::min<std::size_t>(room, n));
    }
    ::WaitForSingleObject(started->process.get(), INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(started->process.get(), &code)) out.exit_code = static_cast<int>(code);
    return out;
}

std::expected<void, std::string> spawn_detached(const std::filesystem::path& program,
                                                const std::vector<std::string>& args,
                                                const EnvironmentChanges& env) {
    // The process handle is given up on return without waiting; closing a handle does not end the
    // child.
    auto started = start(program, args, env, nullptr);
    if (!started) return std::unexpected(started.error());
    return {};
}

}  // namespace tinkerly::platform
