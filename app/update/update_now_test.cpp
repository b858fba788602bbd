/*
 * Runs run_update against a fake network and a fake installer start, with prepared signatures and
 * a real temporary folder. The fixture fills an UpdateSetup whose fetch answers from `replies`,
 * whose start records its call in `started`, and whose end_process only counts, so control comes
 * back to the test. A test registers the manifest and package replies, calls run_update, then
 * looks at the answer, the recorded calls and what is left in the folder. Replies must be
 * registered before the call, since an unknown address counts as an unreachable host.
 */
#include "app/update/update_now.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <type_traits>

#include "app/update/minisign.hpp"
#include "app/update/semver.hpp"
#include "app/update/site.hpp"
#include "app/update/test_vectors.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::update {
namespace {

namespace tv = test_vectors;
namespace fs = std::filesystem;

// Builds a manifest with a single entry for windows-x86_64, the target parse_manifest takes by
// default. `signature` goes in unchecked, so a test can pass one that does not fit the version.
std::string manifest(const std::string& version, std::string_view signature,
                     const std::string& url = "https://dl.site/setup.exe") {
    Json body = {{"version", version},
                 {"platforms", {{"windows-x86_64", {{"url", url}, {"signature", std::string(signature)}}}}}};
    return body.dump();
}

// One call of `setup.start`. The package's bytes and modes are copied during the call because a
// failed start removes the file before run_update returns.
struct Started {
    fs::path program;
    std::vector<std::string> args;
    std::string package;  // what the package file held when the installer started
    unsigned folder_mode = 0;
    unsigned file_mode = 0;
};

class UpdateNow : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep runs side by side apart. The remove_all below clears what
        // an aborted run with the same id left, so temp_is_empty starts from a known state.
        temp = fs::temp_directory_path() / ("update-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(temp);
        fs::create_directories(temp);
        setup.key = std::string(tv::k_a_pub);
        setup.site = "https://site";
        setup.running_version = "0.9.0";
        setup.temp_root = temp;
        setup.app_args = {"--flag", "two words"};
        setup.fetch = [this](const FetchRequest& request) -> std::expected<FetchReply, std::string> {
            // Recorded before the look-up, so a request that fails is counted too: the
            // "unreachable" case expects 1 fetch.
            requests.push_back(request);
            auto it = replies.find(request.url);
            if (it == replies.end()) return std::unexpected("Could not resolve host (" + request.url + ")");
            return it->second;
        };
        setup.start = [this](const fs::path& program, const std::vector<std::string>& args)
            -> std::expected<void, std::string> {
            Started s{program, args, {}, 0, 0};
            // For an .msi the program is msiexec and the package is its second argument, after
            // "/i"; for an .exe the package is the program itself.
            fs::path package = program.filename() == "msiexec.exe" ? platform::path_from_utf8(args.at(1)) : program;
            std::ifstream in(package, std::ios::binary);
            std::ostringstream held;
            held << in.rdbuf();
            s.package = held.str();
            std::error_code ec;
            s.folder_mode = static_cast<unsigned>(fs::status(package.parent_path(), ec).permissions() & fs::perms::mask);
            s.file_mode = static_cast<unsigned>(fs::status(package, ec).permissions() & fs::perms::mask);
            // Stored before `start_error` is looked at, so a start that fails still shows up in
            // `started`.
            started.push_back(s);
            if (start_error) return std::unexpected(*start_error);
            return {};
        };
        setup.end_process = [this] { ++ended; };
    }
    void TearDown() override { fs::remove_all(temp); }

    bool temp_is_empty() const { return fs::is_empty(temp); }

    fs::path temp;
    UpdateSetup setup;
    std::map<std::string, FetchReply> replies;
    std::vector<FetchRequest> requests;
    std::vector<Started> started;
    std::optional<std::string> start_error;
    int ended = 0;
};

TEST(UpdateSite, BuiltInKeyAndSiteAreUsable) {
    // The build's key (the placeholder unless the build set one) is a minisign public key file, or empty.
    if (!UPDATE_KEY.empty()) {
        auto key = parse_public_key(UPDATE_KEY);
        EXPECT_TRUE(key) << key.error();
        EXPECT_EQ(UPDATE_KEY.size(), 152u);
    }
    EXPECT_EQ(UPDATE_KEY_PLACEHOLDER.size(), 152u);
    EXPECT_EQ(UPDATE_SITE.substr(0, 8), "https://");
    EXPECT_NE(UPDATE_SITE.back(), '/');
    EXPECT_TRUE(parse_semver(kRunningVersion));
}

TEST_F(UpdateNow, InstallsASignedReleaseAndEnds) {
    replies["https://site/latest.json"] = {200, manifest("1.0.0", tv::k_v100_sig)};
    replies["https://dl.site/setup.exe"] = {200, std::string(tv::kPackage)};
    auto answer = run_update(setup);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(ended, 1);

    // ASSERT, because the lines below index the vector: the manifest comes first, then the package
    // at the address the manifest named.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].accept, "application/json");
    EXPECT_EQ(requests[0].max_bytes, 1u << 20);
    EXPECT_EQ(requests[1].url, "https://dl.site/setup.exe");
    EXPECT_EQ(requests[1].accept, "application/octet-stream");
    EXPECT_EQ(requests[1].max_bytes, 256u << 20);

    ASSERT_EQ(started.size(), 1u);
    const Started& s = started[0];
    EXPECT_EQ(s.program.filename(), "tinkerly-setup.exe");
    // Two levels up is temp_root: the package lies in a folder of its own, not directly in the
    // shared temporary folder.
    EXPECT_EQ(s.program.parent_path().parent_path(), temp);
    EXPECT_EQ(s.args, (std::vector<std::string>{"/P", "/UPDATE", "/ARGS", "--flag", "two words"}));
    EXPECT_EQ(s.package, tv::kPackage);
    // Modes are Linux's; on Windows the folder's access list keeps others out, which modes do not show.
    if constexpr (std::is_same_v<fs::path::value_type, char>) {
        EXPECT_EQ(s.folder_mode, 0700u);
        EXPECT_EQ(s.file_mode, 0700u);
    }
}

TEST_F(UpdateNow, WindowsInstallerPackageGoesThroughMsiexec) {
    // The ending is in capitals and followed by a query, yet the package still counts as an .msi.
    // The file on disk gets a fixed name, not the one from the address.
    replies["https://site/latest.json"] = {200, manifest("1.0.0", tv::k_v100_sig, "https://dl.site/Setup.MSI?x=1")};
    replies["https://dl.site/Setup.MSI?x=1"] = {200, std::string(tv::kPackage)};
    ASSERT_TRUE(run_update(setup));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, platform::windows_tool_path("msiexec.exe"));
    ASSERT_EQ(started[0].args.size(), 5u);
    EXPECT_EQ(started[0].args[0], "/i");
    EXPECT_EQ(fs::path(started[0].args[1]).filename(), "tinkerly-setup.msi");
    EXPECT_EQ(std::vector<std::string>(started[0].args.begin() + 2, started[0].args.end()),
              (std::vector<std::string>{"/passive", "/promptrestart", "AUTOLAUNCHAPP=True"}));
    EXPECT_EQ(started[0].package, tv::kPackage);
}

// Lower versions and a mere build-metadata difference are installed as well.
TEST_F(UpdateNow, AnyOtherVersionIsInstalled) {
    struct Case {
        const char* running;
        const char* offered;
        // Made for the offered version, not the running one: a signature whose trusted comment
        // names another version is refused.
        std::string_view signature;
    } cases[] = {{"0.9.0", "0.8.0", tv::k_v080_sig}, {"1.0.0+old", "1.0.0", tv::k_v100_sig}};
    for (const auto& c : cases) {
        setup.running_version = c.running;
        replies["https://site/latest.json"] = {200, manifest(c.offered, c.signature)};
        replies["https://dl.site/setup.exe"] = {200, std::string(tv::kPackage)};
        auto answer = run_update(setup);
        EXPECT_TRUE(answer) << c.offered << ": " << answer.error();
    }
    // `started` and `ended` are not cleared between the cases, so the two installs add up to 2.
    EXPECT_EQ(started.size(), 2u);
    EXPECT_EQ(ended, 2);
}

// Each case stops the update at one step, and `fetches` tells how far it got: 0 means refused
// before any request, 1 after the manifest, 2 after the package was downloaded. The input is valid
// up to the step under test, so the expected error cannot come from an earlier one. For "same
// version" the signature "x" does not matter, because no_update comes first.
TEST_F(UpdateNow, RefusalsLeaveNothingBehind) {
    // The bytes the signatures were made over. "changed package" adds one "!" to them, which is
    // enough to break the signature; the two version cases leave them alone, so only the signed
    // version is at fault.
    const std::string package(tv::kPackage);
    struct Case {
        const char* name;
        std::string key;
        std::string site;
        std::optional<FetchReply> manifest_reply;  // nullopt: the site cannot be reached
        FetchReply package_reply;
        const char* error;
        std::size_t fetches;
    } cases[] = {
        {"empty key", "", "https://site", {}, {}, "this build has no update key", 0},
        {"blank key", " \t\n ", "https://site", {}, {}, "this build has no update key", 0},
        // The key of a build nobody gave the maker's key: refused before anything is fetched or checked.
        {"placeholder key", std::string(UPDATE_KEY_PLACEHOLDER), "https://site", {}, {},
         "this build has no update key", 0},
        {"placeholder key with blanks", " " + std::string(UPDATE_KEY_PLACEHOLDER) + "\n", "https://site", {}, {},
         "this build has no update key", 0},
        {"plain http site", std::string(tv::k_a_pub), "http://site", {}, {},
         "the update address must use https: http://site/latest.json", 0},
        {"site is no address", std::string(tv::k_a_pub), "", {}, {}, "Bad scheme: /latest.json", 0},
        {"broken key", "bm90IGEga2V5", "https://site", {}, {}, "the update key is not a minisign public key", 0},
        {"unreachable", std::string(tv::k_a_pub), "https://site", std::nullopt, {},
         "Could not resolve host (https://site/latest.json)", 1},
        {"no content", std::string(tv::k_a_pub), "https://site", FetchReply{204, ""}, {}, "no_update", 1},
        {"server error", std::string(tv::k_a_pub), "https://site", FetchReply{500, "oops"}, {},
         "Update manifest request failed with status: 500", 1},
        {"unreadable", std::string(tv::k_a_pub), "https://site", FetchReply{200, "{}"}, {},
         "the update manifest is unreadable: `version` is missing", 1},
        {"same version", std::string(tv::k_a_pub), "https://site", FetchReply{200, manifest("0.9.0", "x")}, {},
         "no_update", 1},
        {"download 404", std::string(tv::k_a_pub), "https://site", FetchReply{200, manifest("1.0.0", tv::k_v100_sig)},
         {404, "missing"}, "Download request failed with status: 404", 2},
        {"other key", std::string(tv::k_a_pub), "https://site", FetchReply{200, manifest("1.0.0", tv::k_keyb_sig)},
         {200, package}, "the package was signed with another key", 2},
        {"no version signed", std::string(tv::k_a_pub), "https://site",
         FetchReply{200, manifest("1.0.0", tv::k_nover_sig)}, {200, package},
         "the package signature was not made for version 1.0.0", 2},
        {"signed for another version", std::string(tv::k_a_pub), "https://site",
         FetchReply{200, manifest("1.0.0", tv::k_v080_sig)}, {200, package},
         "the package signature was not made for version 1.0.0", 2},
        {"changed package", std::string(tv::k_a_pub), "https://site",
         FetchReply{200, manifest("1.0.0", tv::k_v100_sig)}, {200, package + "!"},
         "the package signature does not verify", 2},
    };
    for (const auto& c : cases) {
        // Only the requests and replies start afresh. `started` and `ended` run on through the
        // cases, so one stray start would fail the checks below.
        requests.clear();
        replies.clear();
        setup.key = c.key;
        setup.site = c.site;
        if (c.manifest_reply) replies[c.site + "/latest.json"] = *c.manifest_reply;
        replies["https://dl.site/setup.exe"] = c.package_reply;
        auto answer = run_update(setup);
        ASSERT_FALSE(answer) << c.name;
        EXPECT_EQ(answer.error(), c.error) << c.name;
        EXPECT_EQ(requests.size(), c.fetches) << c.name;
        EXPECT_TRUE(started.empty()) << c.name;
        EXPECT_TRUE(temp_is_empty()) << c.name;
        EXPECT_EQ(ended, 0) << c.name;
    }
}

TEST_F(UpdateNow, InstallerThatCannotStartIsCleanedUp) {
    replies["https://site/latest.json"] = {200, manifest("1.0.0", tv::k_v100_sig)};
    replies["https://dl.site/setup.exe"] = {200, std::string(tv::kPackage)};
    // The package has passed the checks and is on disk when the start fails, so this covers the
    // removal of its private folder, with the process left running.
    start_error = "Exec format error (os error 8)";
    auto answer = run_update(setup);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "the installer could not be started: Exec format error (os error 8)");
    EXPECT_EQ(started.size(), 1u);
    EXPECT_TRUE(temp_is_empty());
    EXPECT_EQ(ended, 0);

    // This folder does not exist and run_update does not create it, so writing the package fails
    // with a message of its own.
    setup.temp_root = temp / "missing";
    auto unwritable = run_update(setup);
    ASSERT_FALSE(unwritable);
    // rfind from position 0 can match only at the start, so 0 means the message begins with this
    // text; the reason after it is left open.
    EXPECT_EQ(unwritable.error().rfind("the update package could not be written: ", 0), 0u) << unwritable.error();
}

}  // namespace
}  // namespace tinkerly::update
