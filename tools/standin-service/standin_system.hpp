#pragma once
// The stand-in service's system half: a listener on the service's address (a Unix socket on Linux, a named
// pipe on Windows) and the byte streams of its clients. Only system calls and conversions live behind it; the
// protocol, the scripts and the log are the shared half's (standin.cpp).
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tinkerly::standin {

// One client's stream. The thread that serves the client reads, writes and finishes it; other threads may
// write to it (events for subscribers, serialised by the caller) and shut it.
class Connection {
public:
    virtual ~Connection() = default;
    // Up to `size` bytes; 0 at the end of the stream, on a failure and once shut.
    virtual std::size_t read_some(char* data, std::size_t size) = 0;
    // The whole buffer; false when the client is gone or the connection was shut.
    virtual bool write_all(std::string_view bytes) = 0;
    // Our side is done: the client reads what was written, then the end of the stream.
    virtual void finish() = 0;
    // From any thread: a blocked read or write returns and every later one fails.
    virtual void shut() = 0;
};

class Listener {
public:
    virtual ~Listener() = default;
    // The next client, or null once closed.
    virtual std::unique_ptr<Connection> accept() = 0;
    // From any thread: wakes accept() for good.
    virtual void close() = 0;
};

// Listens at `address`; the error says why it cannot.
std::expected<std::unique_ptr<Listener>, std::string> listen_at(const std::filesystem::path& address);

}  // namespace tinkerly::standin
