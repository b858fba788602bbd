// The service pipe on Windows: the named pipe \\.\pipe\tinkerly, opened for overlapped I/O, its server's user
// read from the server process's token.
#include "platform/pipe/pipe.hpp"

#include <atomic>

#include "platform/base/win32.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::platform::pipe {
namespace {

constexpr const char* kServicePipe = R"(\\.\pipe\tinkerly)";

using win::Handle;

// Call it directly after the failed call, before another one overwrites the thread's last error.
PipeError last_error() { return pipe_error(static_cast<int>(::GetLastError())); }

// Gives the user as SID text, the form system_identity uses, so that peer_allowed can compare the
// two as strings.
std::expected<std::string, PipeError> process_user(HANDLE process) {
    auto sid = win::process_user_sid(process);
    if (!sid) return std::unexpected(pipe_error(static_cast<int>(sid.error())));
    return win::narrow(*sid);
}

// Whoever holds the server end: the process, then its token's user.
std::expected<std::string, PipeError> server_user(HANDLE pipe) {
    ULONG pid = 0;
    if (!::GetNamedPipeServerProcessId(pipe, &pid)) return std::unexpected(last_error());
    // This is the smallest access right that still lets the process's token be opened, and it is
    // granted where fuller rights would be refused.
    Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return std::unexpected(last_error());
    return process_user(process.get());
}

// Each attempt opens the pipe, checks who serves it and only then hands it to asio. Until that
// last step the Handle owns the pipe, so every early return closes it.
class NamedPipeConnector : public Connector {
public:
    explicit NamedPipeConnector(std::string name) : name_(std::move(name)) {}

    std::expected<Stream, PipeError> connect(const asio::any_io_executor& executor) override {
        const std::wstring name = path_from_utf8(name_.empty() ? kServicePipe : name_).wstring();
        // The server may identify us but never act as us.
        Handle pipe(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        // When all instances are taken this is ERROR_PIPE_BUSY, which goes back to the caller
        // without waiting here.
        if (!pipe) return std::unexpected(last_error());
        // The check comes before the stream exists, so nothing is written to a server of another
        // user.
        auto peer = server_user(pipe.get());
        if (!peer) return std::unexpected(peer.error());
        // Our own user is read by the same route as the server's, so equal users give equal text.
        auto own = process_user(::GetCurrentProcess());
        if (!own) return std::unexpected(own.error());
        if (!peer_allowed({*peer}, {*own})) return std::unexpected(pipe_error(ERROR_ACCESS_DENIED));
        Stream stream(executor);
        asio::error_code ec;
        // Assigning ties the handle to the executor's completion port, which works only because it
        // was opened for overlapped I/O.
        stream.assign(pipe.get(), ec);
        if (ec) return std::unexpected(pipe_error(ec.value()));
        // Given up only after assign succeeded: earlier, a failure would leak the handle; without
        // it, both owners would close it.
        pipe.release();
        return stream;
    }

private:
    std::string name_;
};

}  // namespace

int busy_code() { return ERROR_PIPE_BUSY; }
// CreateFileW answers this when no pipe of that name exists.
int not_running_code() { return ERROR_FILE_NOT_FOUND; }

// A server that closed its end answers 109 (broken pipe) or 233 (no process on the other end).
bool ends_stream(const asio::error_code& error) {
    return error == asio::error::eof || error.value() == ERROR_BROKEN_PIPE || error.value() == ERROR_PIPE_NOT_CONNECTED;
}

// A pipe handle has no shutdown, so closing it is what the peer notices.
void end_stream(Stream& stream) {
    asio::error_code ignored;
    stream.close(ignored);
}

PeerIdentity system_identity() { return {"S-1-5-18"}; }

// The name is fixed and needs no folder, so this cannot fail as it can on Linux.
std::expected<std::string, PipeError> service_address() { return std::string(kServicePipe); }

std::shared_ptr<Connector> service_connector(std::string address) {
    return std::make_shared<NamedPipeConnector>(std::move(address));
}

std::expected<std::pair<Stream, Stream>, PipeError> connected_pair(const asio::any_io_executor& executor) {
    // Process id and counter keep names apart: process 1234 makes tinkerly-pair-1234-0, then
    // tinkerly-pair-1234-1. The counter is atomic so that threads never share a number.
    static std::atomic<unsigned> serial{0};
    const std::wstring name = L"\\\\.\\pipe\\tinkerly-pair-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(serial++);
    // One instance, and it must be the first of its name: creation fails if the name is taken, so
    // the client below can reach only this server.
    Handle server(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                     64 * 1024, 64 * 1024, 0, nullptr));
    if (!server) return std::unexpected(last_error());
    // The new instance already accepts a client, so this open connects the two without a
    // ConnectNamedPipe call.
    Handle client(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr));
    if (!client) return std::unexpected(last_error());
    Stream a(executor), b(executor);
    asio::error_code ec;
    a.assign(server.get(), ec);
    if (ec) return std::unexpected(pipe_error(ec.value()));
    server.release();
    b.assign(client.get(), ec);
    // Here a already owns the server end and closes it, while client still owns its own.
    if (ec) return std::unexpected(pipe_error(ec.value()));
    client.release();
    return std::pair<Stream, Stream>(std::move(a), std::move(b));
}

}  // namespace tinkerly::platform::pipe
