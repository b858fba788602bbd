#include "app/shell/tray_promotion.hpp"

#include <gtest/gtest.h>

#include <future>

#include "app/shell/settings_file.hpp"
#include "tests/shell/fakes.hpp"

namespace tinkerly::shell {
namespace {

using namespace std::chrono_literals;

// Used both as the program's own path and inside the listings, so a match depends only on how the
// two are compared.
const std::string kExe = "C:\\Program Files\\Tinkerly\\Tinkerly.exe";

// Builds the output of a search below the tray key, one block for each entry. The summary at the
// end is there for the parser to pass over; with no entries it is all that follows the blank line.
std::string listing(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out = "\r\n";
    for (const auto& [key, value] : entries) {
        out += "HKEY_CURRENT_USER\\Control Panel\\NotifyIconSettings\\" + key + "\r\n";
        out += "    ExecutablePath    REG_SZ    " + value + "\r\n\r\n";
    }
    return out + "End of search: " + std::to_string(entries.size()) + " match(es) found.\r\n";
}

TEST(MatchTrayEntry, Table) {
    struct Case {
        const char* what;
        std::string output;
        std::optional<std::string> entry;
    };
    // A plain path is compared whole, ignoring case and the direction of slashes. After a folder
    // id in braces only the rest counts, and it has to be the end of the program's path:
    // "{X}\Tinkerly.exe" fits, since the path ends in "\Tinkerly.exe". That rest must begin with a
    // backslash and hold more than the backslash, or the id alone would match too much.
    const Case cases[] = {
        {"exact", listing({{"111", kExe}}), "111"},
        {"case and slashes differ", listing({{"111", "c:/program files/TINKERLY/tinkerly.EXE"}}), "111"},
        {"folder id then the rest", listing({{"222", "{6D809377-6AF0-444B-8957-A3773F02200E}\\Tinkerly\\Tinkerly.exe"}}),
         "222"},
        {"folder id, rest only a backslash", listing({{"222", "{X}\\"}}), std::nullopt},
        {"folder id, rest without backslash", listing({{"222", "{X}Tinkerly.exe"}}), std::nullopt},
        {"folder id, empty rest", listing({{"222", "{X}"}}), std::nullopt},
        {"brace without close compares whole", listing({{"333", "{C:\\Program Files\\Tinkerly\\Tinkerly.exe"}}),
         std::nullopt},
        {"another program", listing({{"111", "C:\\Other\\app.exe"}}), std::nullopt},
        {"last match wins", listing({{"111", kExe}, {"444", "{X}\\Tinkerly.exe"}, {"555", "C:\\a.exe"}}), "444"},
        {"deeper key ignored", listing({{"111", kExe}, {"666\\sub", kExe}}), "111"},
        {"key name keeps its case", listing({{"AbC", kExe}}), "AbC"},
        {"value name must be ExecutablePath",
         "HKEY_CURRENT_USER\\Control Panel\\NotifyIconSettings\\1\n  Other REG_SZ " + kExe + "\n", std::nullopt},
        {"value name in any case, LF lines",
         "hkey_current_user\\control panel\\notifyiconsettings\\7\n  EXECUTABLEPATH REG_SZ " + kExe + "\n", "7"},
        {"value line before any key", "    ExecutablePath    REG_SZ    " + kExe + "\r\n", std::nullopt},
        {"unexpected shape", "ERROR: nonsense\r\n\r\n\x01\x02", std::nullopt},
        {"empty", "", std::nullopt},
    };
    // With several matches the last one stands: 111 and 444 both fit and 555 does not, so the
    // answer is 444. A key two levels down is passed over even though its path fits.
    for (const auto& c : cases) EXPECT_EQ(match_tray_entry(c.output, kExe), c.entry) << c.what;
}

// A scripted registry: answers queries from a map and records every call.
struct FakeRegistry {
    std::string listing_output;
    bool listing_fails = false;
    bool add_fails = false;
    std::optional<std::string> dword_word = "0x1";  // what IsPromoted reads back
    std::vector<std::vector<std::string>> calls;
    std::vector<std::chrono::milliseconds> sleeps;

    // The returned functions hold `this`, so the registry must stay in place and outlive them.
    // They read the fields when called, so a field changed after deps() still takes effect.
    PromotionDeps deps() {
        PromotionDeps d;
        d.registry = [this](const std::vector<std::string>& args) -> std::optional<std::string> {
            // Recorded before the answer is chosen, so failed calls count as well.
            calls.push_back(args);
            if (args.at(0) == "add") return add_fails ? std::nullopt : std::optional<std::string>("ok\r\n");
            // The search is the query with five words (query, key, /s, /v, ExecutablePath); any
            // other query is answered as the read-back of IsPromoted.
            if (args.size() == 5) return listing_fails ? std::nullopt : std::optional<std::string>(listing_output);
            if (!dword_word) return std::nullopt;
            return "\r\n" + args[1] + "\r\n    IsPromoted    REG_DWORD    " + *dword_word + "\r\n";
        };
        d.sleep = [this](std::chrono::milliseconds ms) { sleeps.push_back(ms); };
        d.executable_path = [] { return std::optional<std::string>(kExe); };
        return d;
    }
    // Counts the attempts to write, refused ones included; each comparison adds 1 or 0.
    std::size_t adds() const {
        std::size_t n = 0;
        for (const auto& c : calls) n += c.at(0) == "add";
        return n;
    }
};

TEST(PromoteTrayEntry, Outcomes) {
    FakeRegistry registry;
    registry.listing_output = listing({{"42", kExe}});
    auto promoted = promote_tray_entry(registry.deps());
    ASSERT_TRUE(promoted);
    EXPECT_EQ(*promoted, "42");
    // Search, write, read back. A fourth call would mean a needless retry after success.
    ASSERT_EQ(registry.calls.size(), 3u);
    EXPECT_EQ(registry.calls[0], (std::vector<std::string>{"query", "HKCU\\Control Panel\\NotifyIconSettings", "/s",
                                                           "/v", "ExecutablePath"}));
    // /f makes reg.exe overwrite an existing value without asking; a prompt would wait for an
    // answer that nobody gives.
    EXPECT_EQ(registry.calls[1],
              (std::vector<std::string>{"add", "HKCU\\Control Panel\\NotifyIconSettings\\42", "/v", "IsPromoted", "/t",
                                        "REG_DWORD", "/d", "1", "/f"}));

    FakeRegistry unwritable;
    unwritable.listing_output = listing({{"42", kExe}});
    unwritable.add_fails = true;
    EXPECT_EQ(promote_tray_entry(unwritable.deps()).error(), "the tray setting could not be written");

    // In both rounds the write reports success. A value that reads back as 0 and one that cannot
    // be read at all end in the same error.
    for (std::optional<std::string> word : {std::optional<std::string>("0x0"), std::optional<std::string>()}) {
        FakeRegistry stubborn;
        stubborn.listing_output = listing({{"42", kExe}});
        stubborn.dword_word = word;
        EXPECT_EQ(promote_tray_entry(stubborn.deps()).error(), "the tray setting did not stick");
    }
}

TEST(PromoteTrayEntry, TenSearchesThenNotFound) {
    FakeRegistry registry;
    registry.listing_output = listing({{"1", "C:\\Other.exe"}});
    EXPECT_EQ(promote_tray_entry(registry.deps()).error(), "Tinkerly's tray entry was not found");
    EXPECT_EQ(registry.calls.size(), 10u);
    // One wait of 300 ms for each search, so giving up takes 3 seconds of waiting in real use.
    EXPECT_EQ(registry.sleeps, std::vector<std::chrono::milliseconds>(10, 300ms));

    FakeRegistry failing;
    failing.listing_fails = true;
    EXPECT_FALSE(find_tray_entry(failing.deps()));
    // A search that fails is tried again just like one that finds no match.
    EXPECT_EQ(failing.calls.size(), 10u);

    FakeRegistry no_path;
    auto deps = no_path.deps();
    deps.executable_path = [] { return std::optional<std::string>(); };
    EXPECT_EQ(promote_tray_entry(deps).error(), "Tinkerly's tray entry was not found");
    // Without a path of its own the program has nothing to match, so the registry is not even
    // asked.
    EXPECT_TRUE(no_path.calls.empty());
}

TEST(PromoteTrayEntry, ThroughTheStandInTool) {
    const std::string key = "HKCU\\Control Panel\\NotifyIconSettings";
    test::StandInWindows windows({{key + "\\9001", "ExecutablePath", "REG_SZ", kExe},
                                  {key + "\\9001", "IsPromoted", "REG_DWORD", "0x0"},
                                  {key + "\\9002", "ExecutablePath", "REG_SZ", "C:\\Other.exe"}});
    PromotionDeps deps = default_promotion_deps();
    deps.executable_path = [] { return std::optional<std::string>(kExe); };
    deps.sleep = [](std::chrono::milliseconds) {};
    EXPECT_EQ(promote_tray_entry(deps).value_or("failed"), "9001");
    // The value began as 0x0, so a 1 can only come from this promotion.
    EXPECT_EQ(reg_query_dword(key + "\\9001", "IsPromoted"), 1u);

    // The tool says it wrote the value, but it reads back 0.
    test::write_file(windows.registry, key + "\\9001\tExecutablePath\tREG_SZ\t" + kExe + "\n" + key +
                                           "\\9001\tIsPromoted\tREG_DWORD\t0x0\n#readonly\t" + key +
                                           "\\9001\tIsPromoted\n");
    // The rewritten file also dropped the 1 from the first promotion, so an old success cannot be
    // mistaken for a new one.
    EXPECT_EQ(promote_tray_entry(deps).error(), "the tray setting did not stick");
}

// Each member is built from those above it, so their order matters. The data folder lies two
// levels below the temporary one and does not exist at first: a save has to create it, unless seed
// has done so.
struct SettingsFixture : ::testing::Test {
    test::TempDir dir;
    std::filesystem::path data = dir.path() / "nested" / "com.tinkerly.app";
    test::FakeApp app{data};
    std::filesystem::path file = data / "settings.json";

    void seed(const std::string& text) {
        std::filesystem::create_directories(data);
        test::write_file(file, text);
    }
};

TEST_F(SettingsFixture, BadFilesReadAsEmptyAndAreReplaced) {
    EXPECT_EQ(load_settings(app), Json::object());  // no file
    // Well-formed JSON nested 100000 levels deep, so it is turned down for its depth and not its
    // syntax. Handling it by one recursive call for each level could exhaust the stack.
    const std::string deep = "{\"kept\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Being valid JSON is not enough: "[1,2]" and "\"text\"" parse, but settings have to be a
    // single object. The next save replaces such a file and carries nothing over from it.
    for (const std::string& text : {std::string("{\"tray_promote\": tru"), std::string("[1,2]"), std::string("\"text\""),
                                    std::string("{} {}"), std::string(), std::string("\xff\xfe{"), deep}) {
        seed(text);
        EXPECT_EQ(load_settings(app), Json::object()) << text.substr(0, 40);
        save_tray_choice(app, false, std::nullopt);
        // A missing entry is written as null, not left out.
        EXPECT_EQ(test::read_file(file), R"({"tray_entry":null,"tray_promote":false})") << text.substr(0, 40);
    }
    seed("  {\"tray_promote\": true}\n");
    EXPECT_EQ(load_settings(app), (Json{{"tray_promote", true}}));

    test::FakeApp nowhere;  // no data folder: nothing to read, nothing written
    EXPECT_EQ(load_settings(nowhere), Json::object());
    // Has to return quietly, since there is no folder to write to.
    save_tray_choice(nowhere, true, std::string("x"));
}

TEST_F(SettingsFixture, DeclineCreatesTheFolderAndKeepsOtherKeys) {
    save_tray_choice(app, false, std::nullopt);
    EXPECT_EQ(test::read_file(file), R"({"tray_entry":null,"tray_promote":false})");

    seed(R"({"zeta": [1, {"b": 2}], "alpha": "keep", "tray_entry": "old"})");
    save_tray_choice(app, true, std::string("9001"));
    // Only the two tray keys change; unknown keys keep their values, nested ones included. The
    // file is written anew with sorted keys, which moves zeta from first to last.
    EXPECT_EQ(test::read_file(file),
              R"({"alpha":"keep","tray_entry":"9001","tray_promote":true,"zeta":[1,{"b":2}]})");
    EXPECT_FALSE(std::filesystem::exists(data / "settings.json.tmp"));
}

TEST_F(SettingsFixture, ConcurrentSavesLoseNothing) {
    seed(R"({"other":"kept"})");
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            // The seeded key belongs to every good state of the file. A read without it has met a
            // missing, empty or partial file, which loads as an empty object.
            if (!load_settings(app).contains("other")) ++torn;
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Threads 1 and 3 save tray choices while 0 and 2 each raise a counter of their
                // own. All four rewrite the same file, so a save based on an old read would undo
                // someone else's change.
                if (t % 2) {
                    save_tray_choice(app, true, "entry" + std::to_string(i));
                } else {
                    update_settings_file(file, [&](Json& s) {
                        // An absent counter starts at 0, so 50 rounds must end at exactly 50; each
                        // overwritten save would leave it one lower.
                        s["count" + std::to_string(t)] = s.value("count" + std::to_string(t), 0) + 1;
                        return true;
                    });
                }
            }
        });
    }
    // The writers are joined before `done` is set, so the reader keeps reading until the last save
    // is over.
    for (auto& w : writers) w.join();
    done = true;
    reader.join();
    Json settings = load_settings(app);
    EXPECT_EQ(torn, 0);  // a reader never saw a half-written or emptied file
    EXPECT_EQ(settings["other"], "kept");
    EXPECT_EQ(settings["count0"], 50);  // no read-modify-write was lost
    EXPECT_EQ(settings["count2"], 50);
    EXPECT_EQ(settings["tray_promote"], true);
}

TEST_F(SettingsFixture, RepromotionOnlyWhenTheRecordIsStale) {
    FakeRegistry registry;
    registry.listing_output = listing({{"42", kExe}});
    // The deleter does nothing because the fixture owns app; a normal one would delete a member
    // object.
    auto handle = std::shared_ptr<desktop::AppHandle>(&app, [](desktop::AppHandle*) {});

    seed(R"({"tray_promote":true,"tray_entry":"42"})");
    repromote_tray_entry(handle, load_settings(app), registry.deps());
    // The first wait is the long one, ahead of the search.
    EXPECT_EQ(registry.sleeps.front(), 2000ms);
    EXPECT_EQ(registry.adds(), 0u);
    // The key order proves it: a save sorts the keys and would put tray_entry before tray_promote.
    EXPECT_EQ(test::read_file(file), R"({"tray_promote":true,"tray_entry":"42"})");  // untouched

    // The record says 7 but the search finds 42, so the entry counts as new: it is promoted once
    // and its key replaces the old one.
    seed(R"({"tray_promote":true,"tray_entry":"7"})");
    repromote_tray_entry(handle, load_settings(app), registry.deps());
    EXPECT_EQ(registry.adds(), 1u);
    EXPECT_EQ(load_settings(app)["tray_entry"], "42");

    FakeRegistry absent;  // the entry never shows up: ten tries, nothing saved
    absent.listing_output = listing({});
    seed(R"({"tray_promote":true,"tray_entry":null})");
    repromote_tray_entry(handle, load_settings(app), absent.deps());
    // Ten calls are the ten searches alone, with no write or read-back among them.
    EXPECT_EQ(absent.calls.size(), 10u);
    EXPECT_EQ(test::read_file(file), R"({"tray_promote":true,"tray_entry":null})");
}

TEST_F(SettingsFixture, DeclineDuringTheRepromotionWaitWins) {
    FakeRegistry registry;
    registry.listing_output = listing({{"42", kExe}});
    auto handle = std::shared_ptr<desktop::AppHandle>(&app, [](desktop::AppHandle*) {});
    seed(R"({"tray_promote":true,"tray_entry":null})");
    PromotionDeps deps = registry.deps();
    // Only the wait before the search lasts 2000 ms, so the refusal is saved once, after the
    // settings were loaded and before anything is promoted.
    deps.sleep = [&](std::chrono::milliseconds d) {
        if (d == 2000ms) save_tray_choice(app, false, std::nullopt);  // the user says no meanwhile
    };
    // The settings passed in still say true, so leaving the registry alone requires reading the
    // file again after the wait.
    repromote_tray_entry(handle, load_settings(app), deps);
    EXPECT_EQ(registry.adds(), 0u);
    EXPECT_EQ(load_settings(app), (Json{{"tray_promote", false}, {"tray_entry", nullptr}}));
}

TEST_F(SettingsFixture, RepromotionStartsOnlyAfterAnAcceptance) {
    FakeRegistry registry;
    registry.listing_output = listing({{"42", kExe}});
    auto handle = std::shared_ptr<desktop::AppHandle>(&app, [](desktop::AppHandle*) {});
    // An empty file, a refusal, the text "true" and a missing key: none is a JSON true, so no
    // thread is started.
    for (const char* text : {"", R"({"tray_promote":false})", R"({"tray_promote":"true"})", "{}"}) {
        seed(text);
        EXPECT_FALSE(start_tray_repromotion_with(handle, registry.deps())) << text;
    }
    seed(R"({"tray_promote":true})");
    auto thread = start_tray_repromotion_with(handle, registry.deps());
    ASSERT_TRUE(thread);
    // Joined before the file is checked, and before the registry and handle that the thread uses
    // go out of scope.
    thread->join();
    EXPECT_EQ(load_settings(app)["tray_entry"], "42");
}

TEST_F(SettingsFixture, TrayPromoteCommandRecordsTheAcceptance) {
    auto handle = std::make_shared<test::FakeApp>(data);
    auto run = [&](PromotionDeps deps) {
        // Runs the coroutine on the app's runtime and blocks this thread until it ends, so the
        // registry behind deps outlives it. An exception from the coroutine would come out of get.
        auto future = asio::co_spawn(handle->runtime().executor(), tray_promote_with(handle, std::move(deps)),
                                     asio::use_future);
        return future.get();
    };
    FakeRegistry ok;
    ok.listing_output = listing({{"42", kExe}});
    EXPECT_EQ(run(ok.deps()), core::Answer(Json(true)));
    EXPECT_EQ(load_settings(*handle), (Json{{"tray_promote", true}, {"tray_entry", "42"}}));

    FakeRegistry stubborn;
    stubborn.listing_output = listing({{"42", kExe}});
    stubborn.dword_word = "0x0";
    EXPECT_EQ(run(stubborn.deps()), core::Answer(std::unexpected(std::string("the tray setting did not stick"))));
    // The acceptance is kept although the promotion failed, and null replaces the 42 saved by the
    // first run. A later repromotion then finds no matching record and tries again.
    EXPECT_EQ(load_settings(*handle), (Json{{"tray_promote", true}, {"tray_entry", nullptr}}));

    core::CommandContext context{handle, "main"};
    // Declining overwrites the acceptance just saved, and with false on file no repromotion thread
    // is started.
    EXPECT_EQ(tray_decline({}, context), core::Answer(Json(nullptr)));
    EXPECT_EQ(load_settings(*handle), (Json{{"tray_promote", false}, {"tray_entry", nullptr}}));
}

}  // namespace
}  // namespace tinkerly::shell
