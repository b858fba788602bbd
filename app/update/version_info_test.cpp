/*
 * Checks the version record without a network: fetch_version_json is given fetchers with canned
 * replies and its value or exact error text is compared, then version_info_task is run on a real
 * pool to see which thread does the fetching.
 */
#include "app/update/version_info.hpp"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <future>

namespace tinkerly::update {
namespace {

// The lambda copies the status and the body but only the pointer to seen, so that vector must
// outlive the fetcher.
Fetcher answering(long status, std::string body, std::vector<FetchRequest>* seen = nullptr) {
    return [=](const FetchRequest& request) -> std::expected<FetchReply, std::string> {
        if (seen) seen->push_back(request);
        return FetchReply{status, body};
    };
}

TEST(VersionInfo, AnswersTheRecordUnchanged) {
    std::vector<FetchRequest> seen;
    auto record = fetch_version_json(answering(200, R"({"windows":{"version":"1.2.0"}})", &seen), "https://site");
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(*record, Json::parse(R"({"windows":{"version":"1.2.0"}})"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].url, "https://site/version.json");
    EXPECT_EQ(seen[0].accept, "");
    EXPECT_EQ(seen[0].max_bytes, 10u * 1024 * 1024);

    // The top level need not be an object; a list is handed on just the same.
    auto list = fetch_version_json(answering(200, "[1,2]"), "https://site");
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, Json::parse("[1,2]"));
}

TEST(VersionInfo, Failures) {
    struct Case {
        Fetcher fetch;
        const char* error;
    } cases[] = {
        {answering(200, "<html>\n</html>"),
         "syntax error while parsing value - invalid literal; last read: '<' at line 1 column 0"},
        {answering(200, "{\"a\":1}\nx"),
         "syntax error while parsing value - invalid literal; last read: '1}<U+000A>x'; expected end of input at line 2 column 0"},
        {answering(200, "\"\xff\""), "the reply from https://site/version.json is not UTF-8 text"},
        {answering(404, "{}"), "HTTP status 404 for https://site/version.json"},
        {[](const FetchRequest&) -> std::expected<FetchReply, std::string> {
             return std::unexpected(std::string("Could not resolve host: site"));
         },
         "Could not resolve host: site"},
    };
    // The expected texts are compared whole, so a change in the JSON reader's wording or positions
    // fails here too.
    for (const auto& c : cases) {
        auto record = fetch_version_json(c.fetch, "https://site");
        ASSERT_FALSE(record) << c.error;
        EXPECT_EQ(record.error(), c.error);
    }
}

TEST(VersionInfo, TaskRunsTheFetchOnTheBlockingPool) {
    // The io_context runs on the test's own thread and the pool has a separate one, which makes
    // the two distinguishable by thread id.
    asio::io_context io;
    asio::thread_pool pool(1);
    std::thread::id fetched_on;
    Fetcher fetch = [&](const FetchRequest&) -> std::expected<FetchReply, std::string> {
        fetched_on = std::this_thread::get_id();
        return FetchReply{200, "{\"windows\":{}}"};
    };
    std::optional<core::Answer> answer;
    asio::co_spawn(io, version_info_task(pool, fetch, "https://site"),
                   [&](std::exception_ptr, core::Answer a) { answer = std::move(a); });
    io.run();
    // Waits for the pool's thread to finish before fetched_on is read here.
    pool.join();
    // Two checks in one: the completion handler has run, and the answer it stored is a value, not
    // an error.
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, Json::parse("{\"windows\":{}}"));
    // A thread id that was never set would differ as well, but the answer checked above can only
    // have come from the fetcher that sets it.
    EXPECT_TRUE(fetched_on != std::this_thread::get_id());
}

}  // namespace
}  // namespace tinkerly::update
