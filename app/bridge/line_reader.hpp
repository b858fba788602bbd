#pragma once
// Reading reply lines from a pipe connection: an 8192-byte buffer, lines end at LF (a CR before it is
// dropped), a last line without LF still counts. A line may be at most 16 MiB so that a misbehaving peer
// cannot make us grow without bound.
#include <vector>
#include <asio.hpp>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "platform/pipe/pipe.hpp"

namespace tinkerly::bridge {

inline constexpr std::size_t max_line_bytes = std::size_t{16} << 20;

class LineReader {
public:
    explicit LineReader(platform::pipe::Stream& stream) : stream_(stream) {}
    // A line, nullopt at end of stream, or the error text (I/O failure, a line over the limit).
    asio::awaitable<std::expected<std::optional<std::string>, std::string>> read_line();

private:
    platform::pipe::Stream& stream_;
    std::vector<char> buffer_ = std::vector<char>(8192);
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
};

// Writes all of `bytes`; the error text on failure.
asio::awaitable<std::expected<void, std::string>> write_all(platform::pipe::Stream& stream, std::string bytes);

}  // namespace tinkerly::bridge
