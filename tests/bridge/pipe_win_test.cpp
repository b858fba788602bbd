// The service pipe client against a named-pipe server of the test's own, on Windows (run under Wine in CI):
// no server, a busy pipe and the bridge's retry over it, and a call end to end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "app/bridge/line_reader.hpp"
#include "app/bridge/service_call.hpp"
#include "platform/pipe/pipe.hpp"

// After Asio, which must include winsock2.h before windows.h does.
#include <windows.h>

namespace tinkerly {
namespace {

std::string unique_pipe_name() {
    static std::atomic<unsigned> serial{0};
    return R"(\\.\pipe\tinkerly-test-)" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(serial++);
}

// A stand-in service: one pipe instance, which answers each request line with {"id":1,"result":"<line>"} and
// serves the next client once the last one hung up.
class PipeServer {
public:
    explicit PipeServer(std::string name) : name_(std::move(name)) {
        const std::wstring wide(name_.begin(), name_.end());
        pipe_ = ::CreateNamedPipeW(wide.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                   1, 4096, 4096, 0, nullptr);
        thread_ = std::thread([this] { serve(); });
    }
    ~PipeServer() {
        stop_ = true;
        // Wakes a ConnectNamedPipe that waits for a client.
        HANDLE wake = ::CreateFileW(std::wstring(name_.begin(), name_.end()).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        if (wake != INVALID_HANDLE_VALUE) ::CloseHandle(wake);
        thread_.join();
        ::CloseHandle(pipe_);
    }
    bool ok() const { return pipe_ != INVALID_HANDLE_VALUE; }

    // Waits (bounded) until the server waits for its next client, after `served` clients.
    bool wait_listening(int served) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return listening_ && served_ >= served; });
    }

private:
    void serve() {
        while (!stop_) {
            {
                std::lock_guard lock(mutex_);
                listening_ = true;
            }
            changed_.notify_all();
            const bool connected = ::ConnectNamedPipe(pipe_, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED;
            {
                std::lock_guard lock(mutex_);
                listening_ = false;
            }
            if (stop_) break;
            if (connected) answer_lines();
            ::FlushFileBuffers(pipe_);
            ::DisconnectNamedPipe(pipe_);
            {
                std::lock_guard lock(mutex_);
                ++served_;
            }
        }
    }

    void answer_lines() {
        std::string pending;
        char buffer[512];
        DWORD n = 0;
        while (::ReadFile(pipe_, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            pending.append(buffer, n);
            for (auto lf = pending.find('\n'); lf != std::string::npos; lf = pending.find('\n')) {
                const std::string reply = "{\"id\":1,\"result\":\"" + pending.substr(0, lf) + "\"}\n";
                pending.erase(0, lf + 1);
                DWORD written = 0;
                ::WriteFile(pipe_, reply.data(), static_cast<DWORD>(reply.size()), &written, nullptr);
            }
        }
    }

    std::string name_;
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool listening_ = false;
    int served_ = 0;
};

template <typename T>
T run(asio::io_context& io, asio::awaitable<T> task) {
    std::optional<T> out;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> { out.emplace(co_await std::move(task)); }, asio::detached);
    io.run();
    io.restart();
    return std::move(*out);
}

TEST(ServicePipe, NoServerIsNotRunningNotBusy) {
    asio::io_context io;
    auto stream = platform::pipe::service_connector(unique_pipe_name())->connect(io.get_executor());
    ASSERT_FALSE(stream.has_value());
    EXPECT_EQ(stream.error().code, platform::pipe::not_running_code()) << stream.error().text;
    EXPECT_FALSE(stream.error().busy());
}

// A request line answered over the real pipe, and the server's hang-up read as the end of the stream.
TEST(ServicePipe, CallEndToEnd) {
    const std::string name = unique_pipe_name();
    PipeServer server(name);
    ASSERT_TRUE(server.ok());
    ASSERT_TRUE(server.wait_listening(0));
    asio::io_context io;
    auto stream = platform::pipe::service_connector(name)->connect(io.get_executor());
    ASSERT_TRUE(stream.has_value()) << stream.error().text;

    auto written = run(io, bridge::write_all(*stream, "ping\n"));
    ASSERT_TRUE(written.has_value()) << written.error();
    bridge::LineReader reader(*stream);
    auto line = run(io, reader.read_line());
    ASSERT_TRUE(line.has_value()) << line.error();
    EXPECT_EQ(line->value_or(""), R"({"id":1,"result":"ping"})");

    // Round trips, for the figure in the notes.
    constexpr int kTrips = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTrips; ++i) {
        (void)run(io, bridge::write_all(*stream, "t\n"));
        (void)run(io, reader.read_line());
    }
    const auto each = (std::chrono::steady_clock::now() - start) / kTrips;
    std::printf("pipe round trip: %lld us\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(each).count()));
    platform::pipe::end_stream(*stream);
}

// The only pipe instance taken: busy at once; the bridge's retry gets through once the server is free again.
TEST(ServicePipe, BusyPipeIsRetriedUntilFree) {
    const std::string name = unique_pipe_name();
    PipeServer server(name);
    ASSERT_TRUE(server.ok());
    ASSERT_TRUE(server.wait_listening(0));
    asio::io_context io;
    auto connector = platform::pipe::service_connector(name);
    auto first = connector->connect(io.get_executor());
    ASSERT_TRUE(first.has_value()) << first.error().text;

    auto second = connector->connect(io.get_executor());
    ASSERT_FALSE(second.has_value());
    EXPECT_TRUE(second.error().busy()) << second.error().text;

    // A clock whose third wait ends the first client and waits (bounded) until the server listens again.
    struct HangUpClock : bridge::Clock {
        platform::pipe::Stream* first;
        PipeServer* server;
        int sleeps = 0;
        asio::awaitable<void> sleep(std::chrono::milliseconds) override {
            if (++sleeps == 3) {
                platform::pipe::end_stream(*first);
                EXPECT_TRUE(server->wait_listening(1));
            }
            co_return;
        }
    };
    auto clock = std::make_shared<HangUpClock>();
    clock->first = &*first;
    clock->server = &server;
    const bridge::ServiceEnv env{connector, clock};
    auto retried = run(io, bridge::connect_service(env));
    ASSERT_TRUE(retried.has_value()) << retried.error();
    EXPECT_EQ(clock->sleeps, 3);
    platform::pipe::end_stream(*retried);
}

}  // namespace
}  // namespace tinkerly
