// The stand-in service's listener on Windows: a named pipe with one instance per client, open to the current
// user only. System calls only.
#include "tools/standin-service/standin_system.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/base/win32.hpp"

namespace tinkerly::standin {
namespace {

constexpr DWORD kBufferBytes = 64 * 1024;
// Instances that wait for a client at any one time, as a socket's backlog does: clients that arrive together
// each find one instead of a busy pipe.
constexpr std::size_t kWaiting = 8;

std::string error_text(const char* what, DWORD code = ::GetLastError()) {
    return std::string(what) + " failed (error " + std::to_string(code) + ")";
}

class Event {
public:
    Event() : h_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() {
        if (h_) ::CloseHandle(h_);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE get() const { return h_; }
    bool is_set() const { return ::WaitForSingleObject(h_, 0) == WAIT_OBJECT_0; }

private:
    HANDLE h_;
};

// Waits for an overlapped operation on `file` that was started, or for `shut`. On shut the operation is
// cancelled and waited for, so `ov` may go; answers false then and on a failure.
bool await_io(HANDLE file, OVERLAPPED& ov, HANDLE shut, DWORD& done) {
    HANDLE waits[2] = {ov.hEvent, shut};
    if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        ::CancelIoEx(file, &ov);
        ::GetOverlappedResult(file, &ov, &done, TRUE);
        return false;
    }
    return ::GetOverlappedResult(file, &ov, &done, FALSE);
}

class PipeConnection : public Connection {
public:
    explicit PipeConnection(HANDLE pipe) : pipe_(pipe) {}
    ~PipeConnection() override { close_pipe(); }

    std::size_t read_some(char* data, std::size_t size) override {
        if (pipe_ == INVALID_HANDLE_VALUE || shut_.is_set()) return 0;
        OVERLAPPED ov{};
        ov.hEvent = read_event_.get();
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, kBufferBytes));
        if (!::ReadFile(pipe_, data, want, nullptr, &ov) && ::GetLastError() != ERROR_IO_PENDING) return 0;
        DWORD done = 0;
        return await_io(pipe_, ov, shut_.get(), done) ? done : 0;
    }

    bool write_all(std::string_view bytes) override {
        while (!bytes.empty()) {
            if (pipe_ == INVALID_HANDLE_VALUE || shut_.is_set()) return false;
            OVERLAPPED ov{};
            ov.hEvent = write_event_.get();
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kBufferBytes));
            if (!::WriteFile(pipe_, bytes.data(), chunk, nullptr, &ov) && ::GetLastError() != ERROR_IO_PENDING)
                return false;
            DWORD done = 0;
            if (!await_io(pipe_, ov, shut_.get(), done) || done == 0) return false;
            bytes.remove_prefix(done);
        }
        return true;
    }

    // Closing our instance (not disconnecting it, which would drop what the client has not read yet) lets the
    // client read the rest and then the end of the stream.
    void finish() override { close_pipe(); }
    void shut() override { ::SetEvent(shut_.get()); }

private:
    void close_pipe() {
        if (pipe_ != INVALID_HANDLE_VALUE) ::CloseHandle(pipe_);
        pipe_ = INVALID_HANDLE_VALUE;
    }

    HANDLE pipe_;
    Event read_event_, write_event_, shut_;
};

// One pipe instance waiting for its client.
struct Waiting {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    Event connected;
    OVERLAPPED ov{};
};

class PipeListener : public Listener {
public:
    PipeListener(std::wstring name, PSECURITY_DESCRIPTOR owner_only) : name_(std::move(name)), descriptor_(owner_only) {}
    ~PipeListener() override {
        for (auto& w : waiting_) {
            if (w->pipe == INVALID_HANDLE_VALUE) continue;
            DWORD ignored = 0;
            if (::CancelIoEx(w->pipe, &w->ov) || ::GetLastError() != ERROR_NOT_FOUND)
                ::GetOverlappedResult(w->pipe, &w->ov, &ignored, TRUE);
            ::CloseHandle(w->pipe);
        }
        ::LocalFree(descriptor_);
    }

    // A new instance that waits for a client; the first one also claims the name.
    std::expected<std::unique_ptr<Waiting>, std::string> open_instance(bool first) {
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor_, FALSE};
        auto w = std::make_unique<Waiting>();
        w->pipe = ::CreateNamedPipeW(name_.c_str(),
                                     PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                     PIPE_UNLIMITED_INSTANCES, kBufferBytes, kBufferBytes, 0, &attributes);
        if (w->pipe == INVALID_HANDLE_VALUE) return std::unexpected(error_text("CreateNamedPipeW"));
        w->ov.hEvent = w->connected.get();
        if (!::ConnectNamedPipe(w->pipe, &w->ov)) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_PIPE_CONNECTED) {
                ::SetEvent(w->connected.get());  // a client came between the two calls
            } else if (code != ERROR_IO_PENDING) {
                ::CloseHandle(w->pipe);
                w->pipe = INVALID_HANDLE_VALUE;
                return std::unexpected(error_text("ConnectNamedPipe", code));
            }
        }
        return w;
    }

    std::expected<void, std::string> open_all() {
        while (waiting_.size() < kWaiting) {
            auto w = open_instance(waiting_.empty());
            if (!w) return std::unexpected(w.error());
            waiting_.push_back(std::move(*w));
        }
        return {};
    }

    std::unique_ptr<Connection> accept() override {
        for (;;) {
            std::vector<HANDLE> waits{closed_.get()};
            for (auto& w : waiting_) waits.push_back(w->connected.get());
            const DWORD which = ::WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, INFINITE);
            if (which == WAIT_OBJECT_0 || which >= WAIT_OBJECT_0 + waits.size()) return nullptr;
            auto& slot = waiting_[which - WAIT_OBJECT_0 - 1];
            DWORD ignored = 0;
            const bool ok = ::GetOverlappedResult(slot->pipe, &slot->ov, &ignored, FALSE) ||
                            ::GetLastError() == ERROR_PIPE_CONNECTED;
            HANDLE pipe = std::exchange(slot->pipe, INVALID_HANDLE_VALUE);
            // The next instance waits before this client is served.
            auto next = open_instance(false);
            if (!next) {
                ::CloseHandle(pipe);
                return nullptr;
            }
            slot = std::move(*next);
            if (ok) return std::make_unique<PipeConnection>(pipe);
            ::CloseHandle(pipe);
        }
    }

    void close() override { ::SetEvent(closed_.get()); }

private:
    std::wstring name_;
    PSECURITY_DESCRIPTOR descriptor_;
    std::vector<std::unique_ptr<Waiting>> waiting_;
    Event closed_;
};

// A security descriptor whose access list grants the current user everything and nobody else anything.
std::expected<PSECURITY_DESCRIPTOR, std::string> current_user_only() {
    auto sid = platform::win::own_user_sid();
    if (!sid) return std::unexpected(error_text("reading our user", sid.error()));
    auto descriptor = platform::win::user_only_descriptor(*sid);
    if (!descriptor) return std::unexpected(error_text("making the access list", descriptor.error()));
    return descriptor->release();
}

}  // namespace

std::expected<std::unique_ptr<Listener>, std::string> listen_at(const std::filesystem::path& address) {
    auto descriptor = current_user_only();
    if (!descriptor) return std::unexpected(descriptor.error());
    auto listener = std::make_unique<PipeListener>(address.wstring(), *descriptor);
    if (auto opened = listener->open_all(); !opened) return std::unexpected(opened.error());
    return listener;
}

}  // namespace tinkerly::standin
