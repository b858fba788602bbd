// The pieces of a service call: the locale rule, the request line, busy retries and reading reply lines.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "app/bridge/line_reader.hpp"
#include "app/bridge/service_call.hpp"

using namespace tinkerly;
using tinkerly::bridge::add_locale;
using tinkerly::bridge::parse_reply_line;
using tinkerly::bridge::request_line;

namespace {

// Covers the two ways an object is left alone, an empty page locale and a key already present, as
// well as values that are not objects. The nested case shows that only the top level is searched.
TEST(AddLocale, OnlyTopLevelObjectsWithoutALocaleGetOne) {
    struct Case {
        const char* name;
        Json params;
        std::string locale;
        Json expected;
    };
    const std::vector<Case> cases = {
        {"added", Json::object(), "de", {{"locale", "de"}}},
        {"no locale set yet", {{"a", 1}}, "", {{"a", 1}}},
        {"a page locale of another type stays", {{"locale", 5}}, "de", {{"locale", 5}}},
        {"a null locale is a locale", {{"locale", nullptr}}, "de", {{"locale", nullptr}}},
        {"nested locale does not count", {{"set", {{"locale", "x"}}}}, "it", {{"locale", "it"}, {"set", {{"locale", "x"}}}}},
        {"null", nullptr, "de", nullptr},
        {"text", "report", "de", "report"},
        {"list", Json::array({Json::object()}), "de", Json::array({Json::object()})},
    };
    for (const auto& c : cases) EXPECT_EQ(add_locale(c.params, c.locale), c.expected) << c.name;
}

TEST(RequestLine, CompactBytesSortedAtEveryDepthWithOneLf) {
    // Keys are ordered by bytes: upper case before lower case, multi-byte UTF-8 after ASCII.
    Json params = Json::parse(R"({"z":{"b":[{"y":1,"x":{"é":0,"e":1}}],"B":null},"a":"ü\"\n","A":true})");
    struct Case {
        unsigned id;
        const char* method;
        Json params;
        std::string line;
    };
    // Text stays raw UTF-8 (bytes C3 BC for `ü`, not an escape), while the quote and the LF inside
    // it are escaped, so the LF at the end is the only one in the line. `é` starts with byte C3
    // and therefore sorts after `e`, byte 65.
    const std::vector<Case> cases = {
        {1, "status", Json::object(), "{\"id\":1,\"method\":\"status\",\"params\":{}}\n"},
        {0, "subscribe", {{"locale", "it"}}, "{\"id\":0,\"method\":\"subscribe\",\"params\":{\"locale\":\"it\"}}\n"},
        {1, "link_report", nullptr, "{\"id\":1,\"method\":\"link_report\",\"params\":null}\n"},
        {1, "fix", params,
         "{\"id\":1,\"method\":\"fix\",\"params\":{\"A\":true,\"a\":\"\xC3\xBC\\\"\\n\",\"z\":{\"B\":null,"
         "\"b\":[{\"x\":{\"e\":1,\"\xC3\xA9\":0},\"y\":1}]}}}\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(request_line(c.id, c.method, c.params), c.line) << c.method;
}

TEST(ReplyLine, ParsesJsonAndNamesWhereItBroke) {
    struct Case {
        std::string line;
        bool ok;
        std::string text;  // the whole failure text, or the dump of the value
    };
    // Columns are counts of bytes before the fault. `{"result":tru}` breaks on its 14th byte,
    // giving 13; the overflowing number comes without a position, so the full length of 16 is
    // named. The bad UTF-8 byte follows the eleven bytes `{"result":"`, hence index 11, and C3 is
    // just as invalid when a quote follows it instead of a continuation byte.
    const std::vector<Case> cases = {
        {R"({"result":[1,{"b":2,"a":1}]})", true, R"({"result":[1,{"a":1,"b":2}]})"},
        {"7", true, "7"},
        {"", false, "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 column 0"},
        {R"({"result":tru})", false, "syntax error while parsing value - invalid literal; last read: '\"result\":tru}' at line 1 column 13"},
        {R"({"result":1} x)", false, "syntax error while parsing value - invalid literal; last read: '1} x'; expected end of input at line 1 column 13"},
        {R"({"result":1e400})", false, "number overflow parsing '1e400' at line 1 column 16"},
        {"{\"result\":\"\xFF\"}", false, "invalid utf-8 sequence at byte 11"},
        {"{\"result\":\"\xC3\"}", false, "invalid utf-8 sequence at byte 11"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_reply_line(c.line);
        // Stops here on a mismatch, since the next line reads the value or the error according to
        // `c.ok`.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.line;
        EXPECT_EQ(c.ok ? parsed->dump() : parsed.error(), c.text) << c.line;
    }
}

// A pipe that answers busy for its first `busy_for` attempts (always when negative), then `then`; each attempt
// and each wait goes into one log, so the order shows.
struct BusyPipe : platform::pipe::Connector, bridge::Clock {
    BusyPipe(int busy_for, int then) : busy_for(busy_for), then(then) {}
    std::expected<platform::pipe::Stream, platform::pipe::PipeError> connect(const asio::any_io_executor& executor) override {
        const bool busy = busy_for < 0 || attempts++ < busy_for;
        log.push_back("connect");
        if (busy) return std::unexpected(platform::pipe::pipe_error(platform::pipe::busy_code()));
        if (then != 0) return std::unexpected(platform::pipe::pipe_error(then));
        return platform::pipe::Stream(executor);
    }
    asio::awaitable<void> sleep(std::chrono::milliseconds d) override {
        log.push_back("sleep " + std::to_string(d.count()));
        co_return;
    }
    int busy_for, then, attempts = 0;
    std::vector<std::string> log;
};

TEST(ConnectService, BusyPipeIsTriedFortyOneTimesFiftyMillisecondsApart) {
    // The log of n attempts with a 50 ms wait between each two.
    auto attempts = [](int n) {
        std::vector<std::string> log{"connect"};
        for (int i = 1; i < n; ++i) log.insert(log.end(), {"sleep 50", "connect"});
        return log;
    };
    struct Case {
        const char* name;
        int busy_for, then;
        int tries;
        std::string error;  // empty: connected
    };
    const int not_running = platform::pipe::not_running_code();
    const std::vector<Case> cases = {
        {"always busy", -1, 0, 41, platform::pipe::pipe_error(platform::pipe::busy_code()).text},
        {"busy three times", 3, 0, 4, ""},
        {"free at the last attempt", 40, 0, 41, ""},
        {"not running is not retried", 0, not_running, 1, platform::pipe::pipe_error(not_running).text},
        {"busy, then not running", 2, not_running, 3, platform::pipe::pipe_error(not_running).text},
    };
    for (const auto& c : cases) {
        auto pipe = std::make_shared<BusyPipe>(c.busy_for, c.then);
        const bridge::ServiceEnv env{pipe, pipe};  // outlives the coroutine, which holds it by reference
        asio::io_context io;
        std::optional<std::string> error;
        asio::co_spawn(io, [&]() -> asio::awaitable<void> {
            auto stream = co_await bridge::connect_service(env);
            error = stream ? std::string() : stream.error();
        }, asio::detached);
        io.run();
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(pipe->log, attempts(c.tries)) << c.name;
    }
}

// Writes `bytes` into one end of a socket pair, closes it, and collects what the reader makes of the other.
struct ReadAll {
    std::vector<std::string> lines;
    std::string error;  // empty when the stream ended cleanly
};

ReadAll read_all(const std::string& bytes) {
    asio::io_context io;
    auto pair = platform::pipe::connected_pair(io.get_executor());
    EXPECT_TRUE(pair.has_value()) << (pair ? "" : pair.error().text);
    if (!pair) return {};
    auto& ours = pair->first;
    auto& theirs = pair->second;
    ReadAll out;
    // The writer runs alongside, since more bytes than the socket buffers hold may be sent.
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
        (void)co_await bridge::write_all(theirs, bytes);
        theirs.close();
    }, asio::detached);
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
        bridge::LineReader reader(ours);
        for (;;) {
            auto line = co_await reader.read_line();
            if (!line) {
                out.error = line.error();
                break;
            }
            if (!*line) break;
            out.lines.push_back(std::move(**line));
        }
        ours.close();
    }, asio::detached);
    io.run();
    return out;
}

TEST(LineReader, SplitsAtLfDropsOneCrAndKeepsTheLastLine) {
    // At 8192 bytes per read, 20000 bytes need at least three reads, so the pieces have to be
    // joined.
    const std::string long_line(20000, 'x');  // spans several reads of the 8 KiB buffer
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"nothing", "", {}},
        {"one empty line", "\n", {""}},
        {"crlf and lf", "a\r\nb\n", {"a", "b"}},
        {"only one cr is dropped", "a\r\r\n", {"a\r"}},
        {"cr not before lf stays", "a\rb\n", {"a\rb"}},
        {"last line without lf", "a\nb", {"a", "b"}},
        {"last line with only cr", "a\r", {"a"}},
        {"long lines across reads", long_line + "\n" + long_line, {long_line, long_line}},
    };
    for (const auto& c : cases) {
        auto got = read_all(c.bytes);
        // A closed peer is an ordinary end, not a failure, with or without a final LF.
        EXPECT_EQ(got.error, "") << c.name;
        EXPECT_EQ(got.lines, c.lines) << c.name;
    }
}

TEST(LineReader, LineLimitIsSixteenMebibytes) {
    // Exactly 16777216 bytes must pass, as the LF is left out of the count. The second line shows
    // that the reader carries on at the right place afterwards.
    const std::string at_limit(bridge::max_line_bytes, 'x');
    auto fits = read_all(at_limit + "\n" + "next\n");
    EXPECT_EQ(fits.error, "");
    ASSERT_EQ(fits.lines.size(), 2u);
    EXPECT_EQ(fits.lines[0].size(), bridge::max_line_bytes);
    EXPECT_EQ(fits.lines[1], "next");

    // One byte too many, once ending in an LF and once at the end of the stream; neither may yield
    // a partial line.
    for (const std::string& over : {at_limit + "x\n", at_limit + "x"}) {
        auto refused = read_all(over);
        EXPECT_EQ(refused.error, "reply line longer than 16 MiB");
        EXPECT_TRUE(refused.lines.empty());
    }
}

}  // namespace
