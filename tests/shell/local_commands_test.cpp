#include "app/shell/local_commands.hpp"

#include <gtest/gtest.h>

#include "app/bridge/locale.hpp"
#include "app/shell/cpu_features.hpp"
#include "app/shell/shell_commands.hpp"
#include "tests/shell/fakes.hpp"

namespace tinkerly::shell {
namespace {

TEST(WindowsTools, RestartAndFileHistoryStartTheStandIns) {
    test::StandInWindows windows;
    EXPECT_EQ(restart_computer({}, {}), core::Answer(Json(nullptr)));
    // The log gives the tool name and its arguments parted by tabs. Waiting for this line before
    // the next tool starts fixes the order of the two, since neither is waited for by its command.
    EXPECT_EQ(windows.logged(1), std::vector<std::string>{"shutdown.exe\t/r\t/t\t0"});
    EXPECT_EQ(open_file_history({}, {}), core::Answer(Json(nullptr)));
    auto lines = windows.logged(2);
    // ASSERT, because logged can give up with fewer lines and lines[1] would then read past the
    // end.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "control.exe\t/name\tMicrosoft.FileHistory");
}

TEST(WindowsTools, MissingToolAnswersTheOsErrorText) {
    test::TempDir root;
    // System32 exists but is empty, so the start fails on the tool itself and not on a missing
    // folder.
    std::filesystem::create_directory(root.path() / "System32");
    test::StandInWindows windows({}, root.path());
#ifdef _WIN32
    // The system's own text; only the code is the same everywhere.
    EXPECT_TRUE(open_file_history({}, {}).error().ends_with(" (os error 2)")) << open_file_history({}, {}).error();
    EXPECT_TRUE(restart_computer({}, {}).error().ends_with(" (os error 2)")) << restart_computer({}, {}).error();
#else
    // 2 is ENOENT here and ERROR_FILE_NOT_FOUND on Windows, which is why both systems share the
    // ending.
    EXPECT_EQ(open_file_history({}, {}).error(), "No such file or directory (os error 2)");
    EXPECT_EQ(restart_computer({}, {}).error(), "No such file or directory (os error 2)");
#endif
}

TEST(SpeechCpu, Table) {
    // Bit positions in ECX of CPUID leaf 1. osxsave says that the system has turned XSAVE on,
    // xsave only that the processor has it.
    constexpr std::uint32_t sse42 = 1u << 20, fma = 1u << 12, xsave = 1u << 26, osxsave = 1u << 27,
                            avx = 1u << 28, f16c = 1u << 29;
    // Bit positions in EBX of CPUID leaf 7.
    constexpr std::uint32_t avx2 = 1u << 5, bmi2 = 1u << 8;
    constexpr std::uint32_t all1 = sse42 | fma | xsave | osxsave | avx | f16c;
    // The XCR0 bits for x87, XMM and the upper YMM halves, from bit 0 up. 0b011 lacks the YMM
    // halves and 0b101 lacks XMM; either loss must refuse, because AVX registers would not survive
    // a thread switch.
    constexpr std::uint64_t ymm = 0b111;
    struct Case {
        const char* what;
        CpuRegisters regs;
        bool supported;
    };
    // Between the first and last rows, each takes one thing away from a full set, so a rule that
    // forgets a check fails on the row naming it. For example, all1 & ~f16c clears bit 29 and
    // leaves the other five features in place.
    const Case cases[] = {
        {"everything", {all1, avx2 | bmi2, ymm}, true},
        {"no F16C", {all1 & ~f16c, avx2 | bmi2, ymm}, false},
        {"no SSE4.2", {all1 & ~sse42, avx2 | bmi2, ymm}, false},
        {"no FMA", {all1 & ~fma, avx2 | bmi2, ymm}, false},
        {"no AVX", {all1 & ~avx, avx2 | bmi2, ymm}, false},
        {"no AVX2", {all1, bmi2, ymm}, false},
        {"no BMI2", {all1, avx2, ymm}, false},
        {"OS keeps no YMM state", {all1, avx2 | bmi2, 0b011}, false},
        {"OS keeps no XMM state", {all1, avx2 | bmi2, 0b101}, false},
        {"no OSXSAVE", {all1 & ~osxsave, avx2 | bmi2, ymm}, false},
        {"no XSAVE", {all1 & ~xsave, avx2 | bmi2, ymm}, false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(speech_cpu_supported_from(c.regs), c.supported) << c.what;
    // The real probe agrees with the rule over its own registers.
    EXPECT_EQ(speech_cpu_supported(), speech_cpu_supported_from(probe_cpu_registers()));
    // The right answer depends on the machine running the test, so it is compared with the rule
    // and not with a fixed true or false.
    EXPECT_EQ(stt_available({}, {}), core::Answer(Json(speech_cpu_supported())));
}

TEST(FixedAnswers, Table) {
    WindowEffectState effect;
    // Until an effect is set the command answers an error, not a JSON null.
    EXPECT_FALSE(window_effect_from(effect));
    effect.set("acrylic");
    EXPECT_EQ(window_effect_from(effect), core::Answer(Json("acrylic")));

    // Comparing the text pins the key names, their order and the null as well as the values.
    EXPECT_EQ(to_json_text(a11y_status_object("/opt/Tinkerly.app")),
              R"({"copies":[],"macos_major":null,"needed":false,"outside":false,"path":"/opt/Tinkerly.app",)"
              R"("trusted":true,"volumes":[]})");
    EXPECT_EQ(answer_null({}, {}), core::Answer(Json(nullptr)));
    EXPECT_EQ(helper_menu(core::CommandArgs(Json{{"label", "Uninstall Tinkerly…"}}, {}), {}),
              core::Answer(Json(nullptr)));
    EXPECT_TRUE(open_time_machine({}, {}).error().ends_with(" is only on macOS"));
    EXPECT_TRUE(open_full_disk_access({}, {}).error().ends_with(" is only on macOS"));
    // Both errors share an ending, so this rules out one common text for the two commands.
    EXPECT_NE(open_time_machine({}, {}).error(), open_full_disk_access({}, {}).error());
}

TEST(ShellCommands, RegistersEveryBody) {
    core::CommandBodies bodies;
    register_shell_commands(bodies);
    const std::pair<const char*, bool> expected[] = {  // name, runs on the main thread
        {"set_tray", true},          {"tray_promote", false},     {"tray_decline", true},
        {"set_locale", true},        {"restart", true},           {"relaunch", true},
        {"window_effect", true},     {"a11y_status", true},       {"tray_host", true},
        {"a11y_open_privacy", true}, {"open_file_history", true}, {"open_time_machine", true},
        {"open_full_disk_access", true}, {"helper_menu", true},   {"stt_available", true},
    };
    // An equal size catches a body that is registered but not listed; the loop catches one that is
    // listed but not registered. Together they make the two sets of names equal.
    EXPECT_EQ(bodies.size(), std::size(expected));
    for (const auto& [name, main] : expected) {
        auto it = bodies.find(name);
        ASSERT_NE(it, bodies.end()) << name;
        // The type held by the variant tells where a body runs. Only tray_promote is expected off
        // the main thread: its search can take ten tries with waits of 300 ms.
        EXPECT_EQ(std::holds_alternative<core::MainBody>(it->second), main) << name;
    }
    // a11y_status names this executable.
    auto answer = std::get<core::MainBody>(bodies.at("a11y_status"))({}, {});
    ASSERT_TRUE(answer);
    EXPECT_FALSE((*answer)["path"].get<std::string>().empty());
    EXPECT_EQ((*answer)["trusted"], true);
    // set_locale stores the text and leaves one permit for the listener, however often it is called.
    (void)bridge::locale_changed().take_permit();
    auto set_locale = std::get<core::MainBody>(bodies.at("set_locale"));
    EXPECT_EQ(set_locale(core::CommandArgs(Json{{"locale", "it"}}, {}), {}), core::Answer(Json(nullptr)));
    EXPECT_EQ(set_locale(core::CommandArgs(Json{{"locale", "de"}}, {}), {}), core::Answer(Json(nullptr)));
    EXPECT_EQ(bridge::current_locale(), "de");
    // Any leftover permit was taken before the two calls, so this one must come from them.
    EXPECT_TRUE(bridge::locale_changed().take_permit());
    // Two changes merge into one permit, and a listener that wakes once still reads the latest
    // locale, "de".
    EXPECT_FALSE(bridge::locale_changed().take_permit());
    // Without an installed tray host set_tray answers an error instead of crashing.
    auto app = std::make_shared<test::FakeApp>();
    // Gives all four values that a tray update takes, so the refusal is about the absent host and
    // not about a missing argument.
    core::CommandArgs args(Json{{"state", "ok"}, {"tooltip", "t"}, {"labels", {"a", "b", "c"}}, {"still", false}}, {});
    EXPECT_FALSE(std::get<core::MainBody>(bodies.at("set_tray"))(args, {app, "main"}));
}

}  // namespace
}  // namespace tinkerly::shell
