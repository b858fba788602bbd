// The single instance on Windows: a named mutex in the session's namespace, and a named pipe that only this
// user may open, on which a later start reaches the running copy. Both names carry the user's SID, the pipe's
// also the session. System calls and conversions only; the steps are single_instance.cpp's.
#include <algorithm>
#include <utility>

#include "desktop/single_instance_os.hpp"
#include "platform/base/win32.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::desktop {
namespace {

std::string last_error() { return platform::os_error_text(static_cast<int>(::GetLastError())); }

using platform::win::Handle;

std::expected<std::wstring, std::string> process_user(HANDLE process) {
    auto sid = platform::win::process_user_sid(process);
    if (!sid) return std::unexpected(platform::os_error_text(static_cast<int>(sid.error())));
    return *sid;
}

std::expected<std::wstring, std::string> own_user() { return process_user(::GetCurrentProcess()); }

std::expected<std::wstring, std::string> user_of_process(ULONG pid) {
    Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process.get()) return std::unexpected(last_error());
    return process_user(process.get());
}

std::expected<platform::win::SecurityDescriptor, std::string> own_user_only(const std::wstring& sid) {
    auto descriptor = platform::win::user_only_descriptor(sid);
    if (!descriptor) return std::unexpected(platform::os_error_text(static_cast<int>(descriptor.error())));
    return std::move(*descriptor);
}

std::expected<std::wstring, std::string> pipe_name(const std::string& identifier) {
    auto sid = own_user();
    if (!sid) return std::unexpected(sid.error());
    DWORD session = 0;
    if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &session)) return std::unexpected(last_error());
    return L"\\\\.\\pipe\\" + platform::win::widen(identifier) + L"." + *sid + L"." + std::to_wstring(session);
}

}  // namespace

namespace single_instance_os {

struct Native {
    Handle mutex;
    Handle pipe;
    Handle connected;  // manual-reset event, set when a later start has connected
    OVERLAPPED connect{};
    bool pending = false;  // `connect` is in flight
};

void NativeDeleter::operator()(Native* native) const {
    if (native->pending) {
        ::CancelIoEx(native->pipe.get(), &native->connect);
        DWORD ignored = 0;
        ::GetOverlappedResult(native->pipe.get(), &native->connect, &ignored, TRUE);
    }
    delete native;
}

namespace {

// Waits for the next later start. A client that came between two waits is signalled here, since no
// completion will come for it.
std::expected<void, std::string> await_client(Native& native) {
    native.connect = OVERLAPPED{};
    native.connect.hEvent = native.connected.get();
    native.pending = false;
    ::ResetEvent(native.connected.get());
    if (::ConnectNamedPipe(native.pipe.get(), &native.connect)) {
        ::SetEvent(native.connected.get());
        return {};
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_IO_PENDING) {
        native.pending = true;
        return {};
    }
    // Connected already, or connected and gone again with its bytes still to read.
    if (error == ERROR_PIPE_CONNECTED || error == ERROR_NO_DATA) {
        ::SetEvent(native.connected.get());
        return {};
    }
    return std::unexpected(platform::os_error_text(static_cast<int>(error)));
}

// Reads what the client wrote, waiting at most a second for each part: a silent peer cannot hold the main
// thread.
std::string read_bounded(HANDLE pipe, std::size_t limit) {
    std::string data;
    Handle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done.get()) return data;
    char buffer[4096];
    while (data.size() < limit && data.find('\n') == std::string::npos) {
        OVERLAPPED read{};
        read.hEvent = done.get();
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, limit - data.size()));
        if (!::ReadFile(pipe, buffer, want, nullptr, &read)) {
            if (::GetLastError() != ERROR_IO_PENDING) break;
            if (::WaitForSingleObject(done.get(), 1000) != WAIT_OBJECT_0) ::CancelIoEx(pipe, &read);
        }
        if (!::GetOverlappedResult(pipe, &read, &n, TRUE) || n == 0) break;
        data.append(buffer, n);
    }
    return data;
}

}  // namespace

std::expected<NativePtr, std::string> take_lock(const std::string& identifier) {
    auto sid = own_user();
    if (!sid) return std::unexpected(sid.error());
    auto descriptor = own_user_only(*sid);
    if (!descriptor) return std::unexpected(descriptor.error());
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor->get(), FALSE};
    const std::wstring name = L"Local\\" + platform::win::widen(identifier) + L"." + *sid;
    NativePtr native(new Native);
    native->mutex.reset(::CreateMutexW(&attributes, FALSE, name.c_str()));
    const DWORD error = ::GetLastError();
    if (!native->mutex.get()) {
        // The name is taken by an object we may not open: another copy's mutex is still a lock held.
        if (error == ERROR_ACCESS_DENIED) return nullptr;
        return std::unexpected(platform::os_error_text(static_cast<int>(error)));
    }
    if (error == ERROR_ALREADY_EXISTS) return nullptr;
    return native;
}

std::expected<void, std::string> send_to_running_copy(const std::string& identifier, const std::string& message) {
    auto name = pipe_name(identifier);
    if (!name) return std::unexpected(name.error());
    // The running copy may identify us but never act as us.
    Handle pipe(::CreateFileW(name->c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (!pipe.get()) return std::unexpected(last_error());
    ULONG server = 0;
    if (!::GetNamedPipeServerProcessId(pipe.get(), &server)) return std::unexpected(last_error());
    auto peer = user_of_process(server);
    if (!peer) return std::unexpected(peer.error());
    auto own = own_user();
    if (!own) return std::unexpected(own.error());
    if (*peer != *own) return std::unexpected(std::string("the running copy belongs to another user"));
    // Only a process that may take the foreground can pass that on, so it must come before the running copy
    // reads the hand-over and shows its window.
    ::AllowSetForegroundWindow(server);
    std::size_t done = 0;
    while (done < message.size()) {
        DWORD written = 0;
        if (!::WriteFile(pipe.get(), message.data() + done, static_cast<DWORD>(message.size() - done), &written,
                         nullptr)) {
            return std::unexpected(last_error());
        }
        done += written;
    }
    return {};
}

std::expected<void, std::string> listen(Native& native, const std::string& identifier) {
    auto name = pipe_name(identifier);
    if (!name) return std::unexpected(name.error());
    auto sid = own_user();
    if (!sid) return std::unexpected(sid.error());
    auto descriptor = own_user_only(*sid);
    if (!descriptor) return std::unexpected(descriptor.error());
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor->get(), FALSE};
    // The first instance, or the name is someone else's.
    native.pipe.reset(::CreateNamedPipeW(name->c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED |
                                                           FILE_FLAG_FIRST_PIPE_INSTANCE,
                                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                         1, 0, 64 * 1024, 0, &attributes));
    if (!native.pipe.get()) return std::unexpected(last_error());
    native.connected.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!native.connected.get()) return std::unexpected(last_error());
    return await_client(native);
}

std::optional<NativeWaitable> waitable(const Native& native) {
    if (!native.connected.get()) return std::nullopt;
    return native.connected.get();
}

std::expected<std::string, std::string> receive(Native& native, std::size_t limit) {
    if (native.pending) {
        DWORD ignored = 0;
        if (!::GetOverlappedResult(native.pipe.get(), &native.connect, &ignored, FALSE)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_IO_INCOMPLETE) return std::unexpected(std::string("no later start is waiting"));
            // A client that connected and left at once still has its bytes to read.
            if (error != ERROR_NO_DATA && error != ERROR_BROKEN_PIPE) {
                ::DisconnectNamedPipe(native.pipe.get());
                auto rearmed = await_client(native);
                return std::unexpected(rearmed ? platform::os_error_text(static_cast<int>(error)) : rearmed.error());
            }
        }
        native.pending = false;
    }
    // Only this user can open the pipe (its access list), so the client needs no check of its own; its
    // process may well have ended by now.
    std::string data = read_bounded(native.pipe.get(), limit);
    ::DisconnectNamedPipe(native.pipe.get());
    // Should the next wait fail to start, this hand-over still counts; a later start then reports the failure.
    (void)await_client(native);
    return data;
}

}  // namespace single_instance_os
}  // namespace tinkerly::desktop
