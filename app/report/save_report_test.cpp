/*
 * Tests save_report from its text helpers up to the registered command. The plain tests feed
 * strings to the registry, file name and extension functions. The fixture tests write real files
 * into a temporary Downloads folder, and FaultyFiles wraps the real file layer to make chosen
 * writes fail. The last tests go through the registered body, which builds its own system
 * environment and does not use the fixture's.
 */
#include "app/report/save_report.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "app/core/dispatcher.hpp"
#include "app/report/save_report_fixture.hpp"
#include "platform/process/process.hpp"
#include "tests/support/environment.hpp"

namespace tinkerly::report {
namespace {

// "ProductNameX" comes first in the output, so a match on the start of the name would answer
// "Nope". The wanted line ends in blanks and a carriage return, which must not reach the result.
TEST(RegValueText, FindsOnlyExactNamesOfTextValues) {
    const std::string out = "  ProductNameX    REG_SZ    Nope\n"
                            "  Edition    REG_EXPAND_SZ    %x%\n"
                            "  Count    REG_DWORD    0x1\n"
                            "  ProductName    REG_SZ    Windows 10 Home  \r\n"
                            "  Empty    REG_SZ\n";
    EXPECT_EQ(reg_value_text(out, "ProductName"), "Windows 10 Home");
    // The trimmed line ends right after the type, so the data is empty but the value counts as
    // found.
    EXPECT_EQ(reg_value_text(out, "Empty"), "");
    EXPECT_EQ(reg_value_text(out, "Edition"), std::nullopt);
    EXPECT_EQ(reg_value_text(out, "Count"), std::nullopt);
    // Names are compared with case.
    EXPECT_EQ(reg_value_text(out, "productname"), std::nullopt);
}

TEST(SystemText, NamesWindows11ByItsBuild) {
    // Builds the smallest query output with these values; without a version the DisplayVersion
    // line is left out altogether.
    auto query = [](std::string product, std::string build, std::optional<std::string> version) {
        std::string out = "    ProductName    REG_SZ    " + product + "\n    CurrentBuild    REG_SZ    " + build + "\n";
        if (version) out += "    DisplayVersion    REG_SZ    " + *version + "\n";
        return system_text(out);
    };
    struct Case {
        std::string product, build;
        std::optional<std::string> version, expected;
    };
    // 22000 is the lowest build that counts as Windows 11, and a single plus sign is allowed.
    // Builds that are not plain digits keep the name as it stands. In the doubled name only the
    // first "Windows 10" changes, and an empty version adds no trailing blank.
    const std::vector<Case> cases = {
        {"Windows 10 Pro", "22000", "21H2", "Windows 11 Pro 21H2"},
        {"Windows 10 Pro", "+22631", "23H2", "Windows 11 Pro 23H2"},
        {"Windows 10 Pro", "19045", "22H2", "Windows 10 Pro 22H2"},
        {"Windows 10 Pro", "22631a", "23H2", "Windows 10 Pro 23H2"},
        {"Windows 10 Pro", "-22631", "23H2", "Windows 10 Pro 23H2"},
        {"Windows 10 Pro", "99999999999", "23H2", "Windows 10 Pro 23H2"},  // does not fit 32 bits
        {"Windows 10 Windows 10", "22000", std::nullopt, "Windows 11 Windows 10"},
        {"Windows 10 Home", "19045", "", "Windows 10 Home"},
    };
    for (const auto& c : cases) EXPECT_EQ(query(c.product, c.build, c.version), c.expected) << c.product << c.build;
    // The build alone names no edition, so without ProductName there is no text.
    EXPECT_EQ(system_text("    CurrentBuild    REG_SZ    22631\n"), std::nullopt);
}

TEST(ReportFileName, TakesTheLastComponentAndRefusesUnsafeNames) {
    struct Case {
        std::string name;
        std::optional<std::string> file;
    };
    // Only the last component matters: "../../etc/passwd" is cut down to "passwd", so the folders
    // before it have no effect. "C:\" and "\\server\share" are all prefix and leave no component.
    // One letter before a colon is a drive, so "x:stream" gives "stream", while "report:stream"
    // keeps its colon and is refused. The name with a zero byte is built with a length, since a
    // plain literal would end at that byte.
    const std::vector<Case> cases = {
        {"tinkerly-report-run-1", "tinkerly-report-run-1"},
        {"folder/x", "x"},
        {"a\\b\\", "b"},
        {"C:\\Users\\me\\r.old", "r.old"},
        {"C:r", "r"},
        {"\\\\server\\share\\r", "r"},
        {"\\\\?\\C:\\dir\\r", "r"},
        {"a/.", "a"},
        {"../../etc/passwd", "passwd"},
        {"", std::nullopt},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"a/..", std::nullopt},
        {"C:\\", std::nullopt},
        {"C:", std::nullopt},
        {"\\\\server\\share", std::nullopt},
        {"/", std::nullopt},
        // Names Windows could not hold or would treat as something else.
        {"x:stream", "stream"},  // drive x:, relative
        {"report:stream", std::nullopt},  // an alternate data stream
        {"a*b", std::nullopt},
        {"a?b", std::nullopt},
        {"a\"b", std::nullopt},
        {"a<b", std::nullopt},
        {"a>b", std::nullopt},
        {"a|b", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {"a\tb", std::nullopt},
        {"CON", std::nullopt},
        {"nul.txt", std::nullopt},
        {"Com1", std::nullopt},
        {"LPT9.old", std::nullopt},
        {"aux .x", std::nullopt},
        {"COM\u00b9", std::nullopt},
        {"CONSOLE", "CONSOLE"},
        {"COM10", "COM10"},
        {"Отчёт", "Отчёт"},
    };
    for (const auto& c : cases) EXPECT_EQ(report_file_name(c.name), c.file) << c.name;
}

TEST(WithExtension, ReplacesOrAddsTheExtension) {
    EXPECT_EQ(with_extension("report.old", "pdf"), "report.pdf");
    // A dot in first place starts no extension, so the new one is added after the whole name.
    EXPECT_EQ(with_extension(".notes", "pdf"), ".notes.pdf");
    EXPECT_EQ(with_extension("report", "pdf"), "report.pdf");
    // An empty extension is replaced together with its dot, so the result has one dot and not two.
    EXPECT_EQ(with_extension("report.", "pdf"), "report.pdf");
    EXPECT_EQ(with_extension("x (2).pdf", "json"), "x (2).json");
    // The second dot is not the first character, so it is the one that splits: "." is left, and
    // "." and "pdf" are added to it.
    EXPECT_EQ(with_extension("..", "pdf"), "..pdf");
}
TEST_F(SaveReportTest, WritesThePdfAndTheJsonAndNeverReplacesAFile) {
    auto first = save("tinkerly-report-run-1");
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->get<std::string>(), (downloads_ / "tinkerly-report-run-1.pdf").string());
    EXPECT_TRUE(read(downloads_ / "tinkerly-report-run-1.pdf").starts_with("%PDF-"));
    EXPECT_EQ(read(downloads_ / "tinkerly-report-run-1.json"), "{\n  \"id\": \"run-1\"\n}");
    // The query names the whole key without a value, so one run of the tool brings the product,
    // the build and the version.
    EXPECT_EQ(reg_args_, (std::vector<std::string>{"query", "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"}));

    // Taken names get a number; the JSON follows the PDF's number, and takes its own when that is taken too.
    std::ofstream(downloads_ / "tinkerly-report-run-1 (1).json") << "mine";
    // "tinkerly-report-run-1.pdf" is taken, so the PDF gets " (1)". Its JSON then asks for the
    // name that holds "mine" and gets a second " (1)" after the first.
    auto second = save("tinkerly-report-run-1", "second");
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second->get<std::string>(), (downloads_ / "tinkerly-report-run-1 (1).pdf").string());
    EXPECT_EQ(read(downloads_ / "tinkerly-report-run-1 (1).json"), "mine");
    EXPECT_EQ(read(downloads_ / "tinkerly-report-run-1 (1) (1).json"), "second");
    // The folder and ".old" are dropped, which gives the same base name a third time. The plain
    // name and " (1)" are taken by PDFs, so this one gets " (2)", and its JSON name is free.
    auto third = save("folder/tinkerly-report-run-1.old");
    ASSERT_TRUE(third) << third.error();
    EXPECT_EQ(third->get<std::string>(), (downloads_ / "tinkerly-report-run-1 (2).pdf").string());
    EXPECT_TRUE(fs::exists(downloads_ / "tinkerly-report-run-1 (2).json"));
    // The first JSON still holds its own text after two more saves under the same name.
    EXPECT_EQ(read(downloads_ / "tinkerly-report-run-1.json"), "{\n  \"id\": \"run-1\"\n}");
}

TEST_F(SaveReportTest, RefusesBeforeWritingAnything) {
    struct Case {
        std::string name;
        std::string error;
    };
    // These cover no component at all, "..", a bare drive root, a device name and a colon that
    // does not follow a drive letter.
    for (const auto& c : std::vector<Case>{{"", "bad file name"}, {"..", "bad file name"}, {"C:\\", "bad file name"},
                                           {"NUL", "bad file name"}, {"ab:c", "bad file name"}}) {
        auto answer = save(c.name);
        ASSERT_FALSE(answer) << c.name;
        EXPECT_EQ(answer.error(), c.error);
    }
    // The text "no HOME" must not come through: save_report answers any folder failure with its
    // own fixed words.
    env_.downloads_dir = [] { return std::expected<fs::path, std::string>(std::unexpected("no HOME")); };
    EXPECT_EQ(save("x").error(), "unknown path");

    // downloads_dir still fails here, yet the error is about the document, which shows that the
    // document is checked before the folder is asked for.
    Json bad = doc();
    bad["summary"] = nullptr;
    EXPECT_EQ(save_report("x", bad, "{}", env_).error(),
              "invalid args `doc` for command `save_report`: invalid type: null, expected a string");
    EXPECT_TRUE(fs::is_empty(downloads_));
}

TEST_F(SaveReportTest, AnswersTheSystemsTextWhenWritingFails) {
    // The PDF cannot be created: nothing is written.
    env_.downloads_dir = [this] { return std::expected<fs::path, std::string>(root_ / "missing"); };
#ifdef _WIN32
    EXPECT_EQ(save("x").error(), platform::os_error_text(3));  // ERROR_PATH_NOT_FOUND
#else
    EXPECT_EQ(save("x").error(), "No such file or directory (os error 2)");
#endif

    // The JSON name is one byte too long for the file system: the PDF stays although the call fails.
    env_.downloads_dir = [this] { return std::expected<fs::path, std::string>(downloads_); };
    // 251 characters plus ".pdf" make 255 bytes, which fits; with ".json" they make 256, one more
    // than the limit. So the PDF is written and only the second file fails.
    const std::string name(251, 'r');
    const auto too_long = save(name);
    ASSERT_FALSE(too_long);
#ifdef _WIN32
    // Windows and Wine answer this with different codes.
    EXPECT_NE(too_long.error().find(" (os error "), std::string::npos) << too_long.error();
#else
    EXPECT_EQ(too_long.error(), "File name too long (os error 36)");
#endif
    EXPECT_TRUE(fs::exists(downloads_ / (name + ".pdf")));
}

// The system's files with one fault on every file of one extension.
class FaultyFiles final : public FileSeam {
public:
    enum Fault { disk_full_after_100_bytes, disk_full, close_fails };

    FaultyFiles(std::string extension, Fault fault) : extension_(std::move(extension)), fault_(fault) {}

    // A file with another extension, or one that could not be created, is handed back as the real
    // layer gave it. This lets a test fail the JSON while the PDF is written normally.
    std::expected<std::unique_ptr<NewFile>, platform::CreateNewError> create_new(const fs::path& path) override {
        auto file = real_->create_new(path);
        if (!file || path.extension() != extension_) return file;
        return std::make_unique<FaultyFile>(std::move(*file), fault_);
    }

private:
    // Owns the real file and passes calls on to it, apart from the one that the fault replaces.
    class FaultyFile final : public NewFile {
    public:
        FaultyFile(std::unique_ptr<NewFile> real, Fault fault) : real_(std::move(real)), fault_(fault) {}
        std::expected<void, std::string> write_all(std::string_view bytes) override {
            const std::string full = "No space left on device (os error 28)";
            switch (fault_) {
                // The first 100 bytes do reach the disk, so there is a partial file for the code
                // under test to remove.
                case disk_full_after_100_bytes:
                    (void)real_->write_all(bytes.substr(0, 100));
                    return std::unexpected(full);
                case disk_full: return std::unexpected(full);
                default: return real_->write_all(bytes);
            }
        }
        std::expected<void, std::string> close() override {
            // The real file is closed even when a failure is reported, so no open handle is left
            // while the caller removes the file.
            auto closed = real_->close();
            if (fault_ == close_fails) return std::unexpected("Input/output error (os error 5)");
            return closed;
        }

    private:
        std::unique_ptr<NewFile> real_;
        Fault fault_;
    };

    std::shared_ptr<FileSeam> real_ = system_files();
    std::string extension_;
    Fault fault_;
};

// A file that cannot be written in full is removed again; the PDF stays when only its JSON text fails.
TEST_F(SaveReportTest, LeavesNoPartialFileBehind) {
    using F = FaultyFiles;
    // `left` lists the file names expected in Downloads after the failed call.
    struct Case {
        std::string extension;
        F::Fault fault;
        std::string error;
        std::vector<std::string> left;
    };
    const std::string no_space = "No space left on device (os error 28)", io = "Input/output error (os error 5)";
    // A PDF fault ends the call before the JSON is tried, so nothing is left. A JSON fault comes
    // after the PDF is finished, so "x.pdf" stays.
    const std::vector<Case> cases = {
        {".pdf", F::disk_full_after_100_bytes, no_space, {}},
        {".pdf", F::disk_full, no_space, {}},
        {".pdf", F::close_fails, io, {}},
        {".json", F::disk_full_after_100_bytes, no_space, {"x.pdf"}},
        {".json", F::disk_full, no_space, {"x.pdf"}},
        {".json", F::close_fails, io, {"x.pdf"}},
    };
    // Longer than 100 bytes, so that disk_full_after_100_bytes really cuts the JSON short.
    const std::string json(300, 'j');
    for (const auto& c : cases) {
        const std::string label = c.extension + " fault " + std::to_string(c.fault);
        // Each case starts with an empty folder; an "x.pdf" left by the case before would make the
        // next one "x (1).pdf".
        fs::remove_all(downloads_);
        fs::create_directories(downloads_);
        env_.files = std::make_shared<FaultyFiles>(c.extension, c.fault);
        auto answer = save("x", json);
        // The success text matches no expected error, so a save that should have failed shows up
        // here.
        EXPECT_EQ(answer ? std::string("saved") : answer.error(), c.error) << label;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(downloads_)) left.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before the comparison.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << label;
        // The end marker shows that a PDF left behind was written to its last byte.
        if (fs::exists(downloads_ / "x.pdf")) {
            EXPECT_TRUE(read(downloads_ / "x.pdf").ends_with("%%EOF\n")) << label;
        }
    }
}
TEST_F(SaveReportTest, ReadsTheDeviceFacts) {
    auto facts = read_device_facts(env_);
    EXPECT_EQ(facts.computer, "DESKTOP-7");
    EXPECT_EQ(facts.system, "Windows 11 Pro 23H2");
    // Only blanks, no variable at all, and a byte that is not valid UTF-8: each leaves the
    // computer unset.
    for (std::optional<std::string> blank : {std::optional<std::string>(" \t "), std::optional<std::string>(),
                                             std::optional<std::string>("DESK\xff")}) {
        computer_ = blank;
        EXPECT_EQ(read_device_facts(env_).computer, std::nullopt);
    }
    // Without output from the tool there is no system fact, and reading the facts still succeeds.
    reg_output_ = std::nullopt;
    EXPECT_EQ(read_device_facts(env_).system, std::nullopt);
}
TEST_F(SaveReportTest, DemoRegistryThroughTheStandInTool) {
    const char* source = std::getenv("TINKERLY_SOURCE_DIR");
    const char* build = std::getenv("TINKERLY_BINARY_DIR");
    // Both variables must be set by whatever runs the tests; without them the test stops here,
    // before it changes the environment.
    ASSERT_NE(source, nullptr);
    ASSERT_NE(build, nullptr);
    const fs::path registry = root_ / "registry.txt";
    // The tool is pointed at a copy, so the file in the source tree is not the one in use.
    fs::copy_file(fs::path(source) / "tools" / "windows" / "demo-registry.txt", registry);
    testing::set_environment("SystemRoot", platform::to_utf8(fs::path(build) / "windows"));
    testing::set_environment("TINKERLY_REGISTRY_FILE", platform::to_utf8(registry));
    // Uses the real system_environment(), so this runs the tool as a process instead of the
    // fixture's function.
    EXPECT_EQ(read_device_facts(system_environment()).system, "Windows 11 Pro 23H2");
    testing::clear_environment("SystemRoot");
    testing::clear_environment("TINKERLY_REGISTRY_FILE");
}

// Through the dispatcher: name, doc and json are read in this order, and the first bad one is the answer.
TEST_F(SaveReportTest, ReadsItsArgumentsInOrder) {
    core::CommandBodies bodies;
    register_report_commands(bodies);
    // The registered body writes to the real Downloads folder, not the fixture's, so a case added
    // below must fail before anything is written.
    const core::Dispatcher dispatcher(std::move(bodies));
    // Keeps the outcome of one call. A success is stored as "resolved", so it fails the comparison
    // instead of looking like no answer.
    struct Recorder : desktop::Responder {
        std::optional<std::string> error;
        void resolve(const Json&) override { error = "resolved"; }
        void reject(const std::string& e) override { error = e; }
    };
    Json bad = doc();
    bad["summary"] = nullptr;
    // One label where the document needs a pair.
    Json short_device = doc();
    short_device["device"] = {"Computer"};
    struct Case {
        Json args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{{"doc", bad}}, "invalid args `name` for command `save_report`: command save_report missing required key name"},
        {{{"name", 7}, {"doc", bad}},
         "invalid args `name` for command `save_report`: invalid type: integer `7`, expected a string"},
        {{{"name", "x"}, {"doc", bad}},
         "invalid args `doc` for command `save_report`: invalid type: null, expected a string"},
        {{{"name", "x"}, {"doc", short_device}, {"json", 1}},
         "invalid args `doc` for command `save_report`: invalid length 1, expected a tuple of size 2"},
        {{{"name", "x"}, {"doc", nullptr}},
         "invalid args `doc` for command `save_report`: invalid type: null, expected struct Doc"},
        {{{"name", "x"}, {"doc", doc()}},
         "invalid args `json` for command `save_report`: command save_report missing required key json"},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so an answer from the case before cannot pass for this
        // one.
        auto responder = std::make_shared<Recorder>();
        ASSERT_TRUE(dispatcher.dispatch_command(desktop::Invocation{"save_report", c.args, "main", responder, {}, {}}));
        EXPECT_EQ(responder->error, c.error) << c.args.dump();
    }
    EXPECT_TRUE(fs::is_empty(downloads_));
}

TEST_F(SaveReportTest, RegistersTheMainThreadBody) {
    core::CommandBodies bodies;
    register_report_commands(bodies);
    ASSERT_TRUE(bodies.contains("save_report"));
    // get_if gives null when the entry holds another kind of body, so this also checks that the
    // command is registered for the main thread.
    const auto* body = std::get_if<core::MainBody>(&bodies.at("save_report"));
    ASSERT_NE(body, nullptr);
    Json bad = doc();
    bad["device"] = {"a", "b", "c"};
    core::CommandArgs args(Json{{"name", "x"}, {"doc", bad}, {"json", "{}"}}, {});
    // Calls the body without the dispatcher: a bad document comes back as an error value, not as
    // an exception.
    EXPECT_EQ((*body)(args, core::CommandContext{}).error(),
              "invalid args `doc` for command `save_report`: invalid length 3, expected a tuple of size 2");
}

}  // namespace
}  // namespace tinkerly::report
