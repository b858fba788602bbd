/*
 * Checks the language choice, the text clean-up and the error paths of transcription without a
 * real engine. The pure functions run over tables of cases; the rest goes through run, which hands
 * a FakeEngine to transcribe_samples. Engine, model and state share one Plan by reference: a test
 * sets what should fail or be found before run, and can read the load count and the chosen
 * language afterwards. A small file on disk takes the model's place, so that its deletion can be
 * seen.
 */
#include "app/speech/transcribe.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace tinkerly::speech {
namespace {

namespace fs = std::filesystem;

TEST(PickLanguage, TheRequestedLanguageWinsEveryTie) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::array<float, 4> p;  // en, it, de, ru
        const char* requested;
        const char* pick;
    };
    // Each pick follows from two steps: start at the requested language, or at en without an exact
    // match, then move only to a strictly larger value. So "de-DE" and "IT" start at en, and
    // all-zero probabilities leave them there.
    const Case cases[] = {
        {{0.30f, 0.30f, 0.20f, 0.20f}, "de", "en"},  // en beats de; it only ties en
        {{0.40f, 0.10f, 0.40f, 0.10f}, "de", "de"},
        {{0.25f, 0.25f, 0.25f, 0.25f}, "ru", "ru"},
        {{0.10f, 0.20f, 0.30f, 0.90f}, "en", "ru"},
        {{0.00f, 0.00f, 0.00f, 0.00f}, "xx", "en"},
        {{0.00f, 0.00f, 0.00f, 0.00f}, "", "en"},
        {{0.00f, 0.00f, 0.00f, 0.00f}, "de-DE", "en"},
        {{0.00f, 0.00f, 0.00f, 0.00f}, "IT", "en"},
        {{0.1f, nan, 0.2f, nan}, "en", "de"},  // NaN never wins
        {{nan, 0.5f, nan, 0.1f}, "en", "en"},  // and nothing compares greater than a NaN pick
    };
    for (const auto& c : cases) EXPECT_EQ(pick_language(c.p, c.requested), c.pick) << c.requested;
}

TEST(TranscriptText, JoinedTrimmedAndBracketedMarksDropped) {
    struct Case {
        std::vector<std::string> segments;
        const char* text;
    };
    // The second case needs the ideographic and the no-break space trimmed, not only ASCII white
    // space.
    const Case cases[] = {
        {{" Hello", " world."}, "Hello world."},
        {{"\u3000\u00a0 Ciao \n"}, "Ciao"},
        {{" [BLANK_AUDIO]"}, ""},
        {{" (music) "}, ""},
        {{"[a] words in between (b)"}, ""},
        {{"I said (quietly)"}, "I said (quietly)"},
        {{"(laughs) then words"}, "(laughs) then words"},
        {{"caf\xc3", "\xa9"}, "caf\xef\xbf\xbd\xef\xbf\xbd"},  // each segment decoded on its own
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(transcript_text(c.segments), c.text) << c.text;
}

TEST(EngineThreads, AtMostEight) {
    EXPECT_GE(engine_threads(), 1);
    EXPECT_LE(engine_threads(), 8);
}

// A scripted engine that records what transcription asked of it.
struct Plan {
    // A flag set to false makes the fake's step of that name fail; throws makes transcribe throw
    // instead of returning.
    bool load = true, state = true, mel = true, detect = true, full = true, throws = false;
    std::vector<float> probabilities = std::vector<float>(100, 0.01f);
    std::vector<std::string> segments = {" Hallo."};
    int loads = 0;
    std::string language;
};

class FakeState final : public EngineState {
public:
    explicit FakeState(Plan& plan) : plan_(plan) {}
    bool to_mel(std::span<const float>, int) override { return plan_.mel; }
    std::optional<std::vector<float>> detect_language(int) override {
        if (!plan_.detect) return std::nullopt;
        return plan_.probabilities;
    }
    int language_id(const char* code) override {
        const std::string c = code;
        // These ids differ from the positions in kLanguages: it has position 1 but id 15. Reading
        // the probabilities by position would give wrong picks here.
        return c == "en" ? 0 : c == "de" ? 2 : c == "ru" ? 4 : c == "it" ? 15 : -1;
    }
    bool transcribe(std::span<const float>, const char* language, int) override {
        if (plan_.throws) throw std::out_of_range("token_to_id");
        plan_.language = language;
        return plan_.full;
    }
    std::vector<std::string> segments() override { return plan_.segments; }

private:
    Plan& plan_;
};

class FakeModel final : public EngineModel {
public:
    explicit FakeModel(Plan& plan) : plan_(plan) {}
    std::unique_ptr<EngineState> new_state() override {
        return plan_.state ? std::make_unique<FakeState>(plan_) : nullptr;
    }

private:
    Plan& plan_;
};

class FakeEngine final : public SpeechEngine {
public:
    explicit FakeEngine(Plan& plan) : plan_(plan) {}
    std::unique_ptr<EngineModel> load(const std::string&) override {
        ++plan_.loads;
        return plan_.load ? std::make_unique<FakeModel>(plan_) : nullptr;
    }

private:
    Plan& plan_;
};

class Transcribe : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("speech-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        model = dir / "ggml-base-q5_1.bin";
        std::ofstream(model) << "model";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::expected<Json, std::string> run(const std::vector<float>& samples, const std::string& lang = "de") {
        FakeEngine engine(plan);
        return transcribe_samples(samples, model, lang, engine);
    }
    static std::vector<float> voice(std::size_t n = 16000) { return std::vector<float>(n, 0.1f); }

    fs::path dir, model;
    Plan plan;
};

TEST_F(Transcribe, AnswersLangAndTextInThatOrder) {
    // Id 4 is ru, so 0.5 beats the 0.01 of de and the request is overridden.
    plan.probabilities[4] = 0.5f;  // ru
    auto answer = run(voice(), "de");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->dump(), R"({"lang":"ru","text":"Hallo."})");
    EXPECT_EQ(plan.language, "ru");
}

TEST_F(Transcribe, SilenceAndShortInput) {
    EXPECT_EQ(run({}).error(), "mic_denied");
    EXPECT_EQ(run(std::vector<float>(50000, 0.0f)).error(), "mic_denied");
    // 3999 samples are one below kMinSamples, so the answer comes without a load; "fr" is not
    // supported and falls back to en.
    EXPECT_EQ(run(voice(3999), "de").value(), (Json{{"lang", "de"}, {"text", ""}}));
    EXPECT_EQ(run(voice(3999), "fr").value(), (Json{{"lang", "en"}, {"text", ""}}));
    EXPECT_EQ(plan.loads, 0);
    // One sample that isn't zero is enough to leave the silence branch; 3000 samples then give an
    // empty text, not an error.
    std::vector<float> one_sound(3000, 0.0f);
    one_sound[10] = 0.2f;
    EXPECT_TRUE(run(one_sound));
}

TEST_F(Transcribe, EngineFailures) {
    plan.load = false;
    EXPECT_EQ(run(voice()).error(), "failed");
    EXPECT_FALSE(fs::exists(model));  // the next stt_model downloads it again

    std::ofstream(model) << "model";
    // Resets all flags, so that each case has a single cause of failure.
    plan = Plan{};
    plan.state = false;
    EXPECT_EQ(run(voice()).error(), "failed");
    EXPECT_TRUE(fs::exists(model));

    plan = Plan{};
    plan.full = false;
    EXPECT_EQ(run(voice()).error(), "failed");
    plan = Plan{};
    plan.throws = true;
    EXPECT_EQ(run(voice()).error(), "failed");
    // The file written again above must outlast all three later failures: only a failed load
    // deletes it.
    EXPECT_TRUE(fs::exists(model));
}

TEST_F(Transcribe, FailedDetectionKeepsTheRequestedLanguage) {
    // With working detection en would win by 0.9, so an answer in the requested language shows
    // that the probabilities were not used.
    plan.probabilities[0] = 0.9f;
    plan.detect = false;
    EXPECT_EQ(run(voice(), "it").value()["lang"], "it");
    plan.detect = true;
    plan.mel = false;
    EXPECT_EQ(run(voice(), "ru").value()["lang"], "ru");
    plan.mel = true;
    plan.probabilities = {0.9f};  // shorter than the ids: only en has a value
    EXPECT_EQ(run(voice(), "ru").value()["lang"], "en");
}

// Only Linux has file names that are not text; on Windows every name converts to UTF-8.
TEST_F(Transcribe, APathTheEngineCannotTakeCountsAsAnUnloadableModel) {
    if constexpr (!std::is_same_v<fs::path::value_type, char>) GTEST_SKIP() << "names are UTF-16 here";
    // The byte 0xff occurs in no valid UTF-8, so to_valid_utf8 changes the name and usable_as_text
    // refuses it. The engine is not called, yet the file is deleted as after a failed load.
    model = dir / "model\xff.bin";
    std::ofstream(model) << "model";
    EXPECT_EQ(run(voice()).error(), "failed");
    EXPECT_EQ(plan.loads, 0);
    EXPECT_FALSE(fs::exists(model));
}

}  // namespace
}  // namespace tinkerly::speech
