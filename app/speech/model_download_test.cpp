/*
 * Runs the model download against a local HTTPS server whose routes redirect, stall, fail or leave
 * out the length, and checks the answer, the progress messages and what is left on disk. The
 * Download fixture writes one body for the server to serve, then gives each test its own folder;
 * source() builds the settings for a route and run() collects the messages of one download. The
 * digest and path tests at the end need no server.
 */
#include "app/speech/model_download.hpp"

#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <asio.hpp>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "platform/process/process.hpp"

namespace tinkerly::speech {
namespace {

namespace fs = std::filesystem;

std::string sha256_hex(const std::string& data) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    char hex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// A missing file reads as an empty string, which the port check in Server relies on.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The i / 7 term keeps the bytes from repeating every 256: s[0] is 0, s[1] is 131, and s[7] is 918
// & 0xff = 150. A block written at the wrong place therefore shows up when the files are compared.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return s;
}

// The HTTPS server that CTest starts for this suite (model_server_test.py), serving `body`; its folder holds
// its port and the certificate the client is to trust.
class Server {
public:
    explicit Server(const std::string& body) {
        const char* folder = std::getenv("TINKERLY_MODEL_SERVER");
        if (!folder) throw std::runtime_error("TINKERLY_MODEL_SERVER not set: run this suite through CTest");
        const fs::path dir = platform::path_from_utf8(folder);
        // The temporary stream closes at the end of this statement, so the body is complete on
        // disk before any test sends a request.
        std::ofstream(dir / "body.bin", std::ios::binary) << body;
        port_ = read_file(dir / "port");
        cert_ = platform::to_utf8(dir / "cert.pem");
        if (port_.empty()) throw std::runtime_error("the test server did not start");
    }
    std::string url(const std::string& route) const { return "https://127.0.0.1:" + port_ + route; }
    const std::string& cert() const { return cert_; }

private:
    std::string port_, cert_;
};

// Exactly three times kProgressStep, which is where the three expected messages come from.
const std::size_t kBodySize = 3 * 1048576;

// The server and body are shared by the suite, while files are kept apart twice: by process id for
// runs at the same time, and by test name within a run.
class Download : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_GE(sodium_init(), 0);
        root_ = fs::temp_directory_path() / ("speech-download-" + std::to_string(getpid()));
        fs::create_directories(root_);
        body_ = pattern(kBodySize);
        server_ = new Server(body_);
    }
    static void TearDownTestSuite() {
        delete server_;
        fs::remove_all(root_);
    }
    void SetUp() override {
        dir_ = root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        model_ = dir_ / "models" / "ggml-base-q5_1.bin";
    }

    // Without a digest the source expects that of the served body, so the download can succeed.
    // The short read timeout keeps the stalling routes quick.
    ModelSource source(const std::string& route, std::string digest = "") const {
        ModelSource s;
        s.url = server_->url(route);
        s.sha256 = digest.empty() ? sha256_hex(body_) : digest;
        s.ca_file = server_->cert();
        s.connect_timeout = std::chrono::seconds(5);
        s.read_timeout = std::chrono::milliseconds(700);
        return s;
    }
    std::expected<void, std::string> run(const ModelSource& s) {
        // Cleared for each run, so message counts belong to the latest download.
        messages_.clear();
        return download_model(s, model_, [this](const Json& m) {
            std::lock_guard lock(mutex_);
            messages_.push_back(m);
        });
    }
    bool nothing_on_disk() const { return !fs::exists(model_) && !fs::exists(partial_path(model_)); }

    static inline fs::path root_;
    static inline std::string body_;
    static inline Server* server_ = nullptr;
    fs::path dir_, model_;
    std::mutex mutex_;
    std::vector<Json> messages_;
};

TEST_F(Download, WholeFileArrivesWithProgressEveryMiB) {
    ASSERT_TRUE(run(source("/whole")));
    EXPECT_EQ(read_file(model_), body_);
    EXPECT_FALSE(fs::exists(partial_path(model_)));
    ASSERT_EQ(messages_.size(), 3u);
    std::uint64_t last = 0;
    for (const auto& m : messages_) {
        EXPECT_EQ(m.dump().rfind(R"({"done":)", 0), 0u);
        EXPECT_EQ(m["total"], kBodySize);
        // Three messages, each at least one step after the last and none beyond the body, leave
        // only one possibility: 1048576, 2097152 and 3145728.
        EXPECT_GE(m["done"].get<std::uint64_t>(), last + kProgressStep);
        last = m["done"].get<std::uint64_t>();
    }
    EXPECT_LE(last, kBodySize);
}

TEST_F(Download, RoutesAnswerOfflineOrDownloadAndLeaveNoPartialFile) {
    struct Case {
        const char* route;
        const char* answer;
    };
    const Case cases[] = {
        {"/missing", "download"},       // an error status
        {"/redirect/11", "offline"},    // more than ten redirects: no final response
        {"/header-stall", "offline"},   // connected, but no response
        {"/body-stall", "download"},    // the body stops
    };
    for (const auto& c : cases) {
        auto result = run(source(c.route));
        ASSERT_FALSE(result) << c.route;
        EXPECT_EQ(result.error(), c.answer) << c.route;
        EXPECT_TRUE(nothing_on_disk()) << c.route;
    }
    // A digest of the right length that isn't the body's: the transfer itself succeeds, and the
    // failure comes from the check before the rename.
    auto wrong = run(source("/whole", std::string(64, '0')));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), "download");
    EXPECT_TRUE(nothing_on_disk());
    EXPECT_EQ(messages_.size(), 3u);  // progress went out before the check failed
}

TEST_F(Download, TenRedirectsAndNoDeclaredLengthStillWork) {
    // Ten is the last count that works; the test above shows that eleven fail.
    ASSERT_TRUE(run(source("/redirect/10")));
    EXPECT_EQ(read_file(model_), body_);
    // Without a declared length the body ends with its last chunk, or with the connection. Under Wine,
    // curl's Schannel takes the connection's end for a cut one ("missing close_notify"), so that case is left
    // to the other systems.
#ifdef _WIN32
    const char* routes[] = {"/chunked"};
#else
    const char* routes[] = {"/chunked", "/nolength"};
#endif
    for (const char* route : routes) {
        // Removed so that the comparison below can't pass on the file of the route before.
        fs::remove(model_);
        ASSERT_TRUE(run(source(route))) << route;
        EXPECT_EQ(read_file(model_), body_) << route;
        ASSERT_EQ(messages_.size(), 3u) << route;
        for (const auto& m : messages_) EXPECT_EQ(m["total"], 0) << route;
    }
}

TEST_F(Download, AClosedPortIsOffline) {
    unsigned short port = 0;
    {
        asio::io_context io;
        // Port 0 lets the system pick a free port; leaving the block closes the acceptor, so a
        // connection to that port is refused.
        asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
        port = acceptor.local_endpoint().port();
    }  // nobody listens there now
    ModelSource src = source("/whole");
    src.url = "https://127.0.0.1:" + std::to_string(port) + "/whole";
    EXPECT_EQ(run(src).error(), "offline");
    src.url = "http://127.0.0.1:1/whole";  // https only
    EXPECT_EQ(run(src).error(), "offline");
    EXPECT_TRUE(nothing_on_disk());
}

TEST_F(Download, AStalePartialFileIsOverwrittenFromItsStart) {
    fs::create_directories(model_.parent_path());
    // 100 bytes longer than the body: if the file weren't emptied on opening, the old tail would
    // remain and the digest wouldn't match.
    std::ofstream(partial_path(model_), std::ios::binary) << std::string(kBodySize + 100, 'x');
    ASSERT_TRUE(run(source("/whole")));
    EXPECT_EQ(read_file(model_), body_);
}

TEST_F(Download, OnlyARegularFileCountsAsPresent) {
    // The inner folder makes it non-empty, so it has to be removed with its contents before the
    // rename can work.
    fs::create_directories(model_ / "inside");  // a folder where the model belongs
    EXPECT_FALSE(model_present(model_));
    ASSERT_TRUE(ensure_model(source("/whole"), model_, [](const Json&) {}));
    EXPECT_TRUE(model_present(model_));
    EXPECT_EQ(read_file(model_), body_);
    // Present (even damaged): no network at all.
    std::ofstream(model_, std::ios::binary) << "damaged";
    // This route answers with an error, so success shows that nothing was requested; the damaged
    // content also shows that a present model isn't checked again.
    ASSERT_TRUE(ensure_model(source("/missing"), model_, [](const Json&) {}));
    EXPECT_EQ(read_file(model_), "damaged");
}

TEST_F(Download, TwoCallsAtOnceDownloadOnce) {
    // Atomic because the callbacks may run on either thread. The call that waits for the lock
    // finds the model and sends nothing, so the sum is 3, not 6.
    std::atomic<int> progress{0};
    auto fetch = [&] { return ensure_model(source("/whole"), model_, [&](const Json&) { ++progress; }); };
    auto first = std::async(std::launch::async, fetch);
    auto second = std::async(std::launch::async, fetch);
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_EQ(read_file(model_), body_);
    EXPECT_EQ(progress, 3);  // one download's messages
}

TEST(ModelDigest, MatchesOnlyTheExactLowercaseHex) {
    auto file = fs::temp_directory_path() / ("digest-" + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary) << "abc";
    // The published SHA-256 test value for "abc". The same digits in upper case, one digit fewer,
    // or a file that is gone must all give false.
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_TRUE(verify_model_digest(file, abc));
    std::string upper = abc;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_FALSE(verify_model_digest(file, upper));
    EXPECT_FALSE(verify_model_digest(file, abc.substr(0, 63)));
    fs::remove(file);
    EXPECT_FALSE(verify_model_digest(file, abc));
}

TEST(ModelPath, InTheApplicationDataFolder) {
    auto model = model_path_in("/data/com.tinkerly.app");
    EXPECT_EQ(model, fs::path("/data/com.tinkerly.app/models/ggml-base-q5_1.bin"));
    EXPECT_EQ(partial_path(model), fs::path("/data/com.tinkerly.app/models/ggml-base-q5_1.part"));
    // Notices a character lost from or added to the URL, though not one exchanged for another.
    EXPECT_EQ(std::string(MODEL_URL).size(), 76u);
}

}  // namespace
}  // namespace tinkerly::speech
