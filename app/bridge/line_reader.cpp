/*
 * Splits a pipe's bytes into lines and writes whole buffers back. read_line uses up what the last
 * read left between start_ and end_ before it waits for more, so bytes behind an LF serve the next
 * call. One reader must therefore stay with its stream for the whole conversation.
 */
#include "app/bridge/line_reader.hpp"
#include "app/bridge/use_tuple.hpp"

#include <cstring>

#include "platform/process/process.hpp"

namespace tinkerly::bridge {

asio::awaitable<std::expected<std::optional<std::string>, std::string>> LineReader::read_line() {
    std::string line;
    for (;;) {
        if (start_ < end_) {
            const char* begin = buffer_.data() + start_;
            const void* lf = std::memchr(begin, '\n', end_ - start_);
            std::size_t take = lf ? static_cast<const char*>(lf) - begin : end_ - start_;
            // Checked before appending, so the line never outgrows the limit. Exactly 16 MiB
            // passes, and a trailing CR counts.
            if (line.size() + take > max_line_bytes) {
                co_return std::unexpected(std::string("reply line longer than 16 MiB"));
            }
            line.append(begin, take);
            start_ += take;
            if (lf) {
                ++start_;
                if (!line.empty() && line.back() == '\r') line.pop_back();
                co_return std::optional<std::string>(std::move(line));
            }
        }
        if (eof_) {
            if (line.empty()) co_return std::optional<std::string>();
            if (line.back() == '\r') line.pop_back();
            co_return std::optional<std::string>(std::move(line));
        }
        // Overwriting the buffer loses nothing, since everything up to end_ has been consumed by
        // now.
        auto [ec, n] = co_await stream_.async_read_some(asio::buffer(buffer_),
                                                         use_tuple);
        start_ = 0;
        end_ = n;
        if (platform::pipe::ends_stream(ec) || (!ec && n == 0)) {
            // A peer that drops the connection has ended the stream, as on a broken pipe.
            eof_ = true;
        } else if (ec) {
            co_return std::unexpected(platform::os_error_text(ec.value()));
        }
    }
}

// `bytes` is taken by value because the buffer must outlive the suspended write.
asio::awaitable<std::expected<void, std::string>> write_all(platform::pipe::Stream& stream, std::string bytes) {
    auto [ec, n] = co_await asio::async_write(stream, asio::buffer(bytes), use_tuple);
    if (ec) co_return std::unexpected(platform::os_error_text(ec.value()));
    if (n != bytes.size()) co_return std::unexpected(platform::errno_text(EIO));
    co_return std::expected<void, std::string>{};
}

}  // namespace tinkerly::bridge
