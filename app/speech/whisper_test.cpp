// Transcription through the real whisper.cpp with a tiny generated model.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

#include "app/shell/cpu_features.hpp"
#include "app/speech/scripted_capture.hpp"
#include "app/speech/test_model.hpp"
#include "app/speech/transcribe.hpp"
#include "app/speech/whisper_engine.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::speech {
namespace {

namespace fs = std::filesystem;

// The first sample is zero but the later ones are not, so the signal doesn't count as silence. At
// Whisper's 16000 samples per second it is a tone of about 509 Hz (0.2 * 16000 / 6.283).
std::vector<float> tone(std::size_t n) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = 0.3f * static_cast<float>(std::sin(0.2 * static_cast<double>(i)));
    return v;
}

// Runs transcription on the real engine. The two models are generated once for the suite, and a
// test works on its own copy, because a model that fails to load is deleted and would be missing
// for the next test.
class Whisper : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("speech-whisper-" + std::to_string(getpid()));
        fs::create_directories(root_);
        write_test_model(root_ / "zero.bin", kTinyModel, Weights::zero);
        write_test_model(root_ / "ends.bin", kTinyModel, Weights::ends_at_once);
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }
    // Most tests take the model whose decoding ends at once; the engine's bracketed mark needs the other.
    void SetUp() override {
        // The engine is built for these processor features; elsewhere stt_stop answers "failed" before it.
        if (!shell::speech_cpu_supported()) GTEST_SKIP() << "processor without the speech features";
        use("ends.bin");
    }
    void use(const char* generated) {
        model_ = root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name() / "ggml-base-q5_1.bin";
        fs::create_directories(model_.parent_path());
        // Removed first: MinGW's copy_file fails with "File exists" for overwrite_existing.
        fs::remove(model_);
        fs::copy_file(root_ / generated, model_);
    }
    std::expected<Json, std::string> run(const std::vector<float>& samples, const std::string& lang) {
        return transcribe_samples(samples, model_, lang, *engine_);
    }

    static inline fs::path root_;
    fs::path model_;
    std::unique_ptr<SpeechEngine> engine_ = whisper_engine();
};

TEST_F(Whisper, EqualProbabilitiesKeepTheRequestedLanguage) {
    for (const char* lang : {"de", "ru", "it", "en"}) {
        auto answer = run(tone(32000), lang);
        ASSERT_TRUE(answer) << answer.error();
        // The languages tie, so the request is kept; the text is empty because decoding ends at
        // once.
        EXPECT_EQ(answer->dump(), std::string(R"({"lang":")") + lang + R"(","text":""})");
    }
    EXPECT_EQ(run(tone(32000), "fr").value()["lang"], "en");
    EXPECT_TRUE(fs::exists(model_));
}

TEST_F(Whisper, TheEngineAnswersOnlyABracketedMarkWhichBecomesEmptyText) {
    use("zero.bin");
    // The engine is driven directly here, since transcribe_samples would return only the cleaned
    // text and hide the mark.
    auto loaded = engine_->load(platform::to_utf8(model_));
    ASSERT_TRUE(loaded);
    auto state = loaded->new_state();
    ASSERT_TRUE(state);
    auto samples = tone(16000);
    // Needs no to_mel before it: transcribe computes the mel data itself.
    ASSERT_TRUE(state->transcribe(samples, "de", engine_threads()));
    auto segments = state->segments();
    ASSERT_FALSE(segments.empty());
    std::string joined;
    for (const auto& s : segments) joined += s;
    EXPECT_EQ(joined.front(), '[') << joined;
    EXPECT_EQ(transcript_text(segments), "");
    EXPECT_EQ(state->language_id("de"), 2);
    // detect skips a language with a negative id, so an unknown code has to give -1.
    EXPECT_EQ(state->language_id("xx"), -1);
}

TEST_F(Whisper, ADamagedModelAnswersFailedAndIsDeleted) {
    std::string bytes;
    {
        std::ifstream in(model_, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(bytes.size(), '\0');
    for (auto& c : noise) c = static_cast<char>(random());
    // A cut file, noise of full length and an empty file. The cut falls well inside the data: the
    // token embedding alone takes 51865 * 8 * 2 = 829840 bytes.
    const std::string damaged[] = {bytes.substr(0, 100000), noise, ""};
    for (const auto& content : damaged) {
        // Creates the file again after the previous round deleted it. The temporary stream is
        // closed at the end of this statement, so the content is written out before run reads it.
        std::ofstream(model_, std::ios::binary | std::ios::trunc) << content;
        auto answer = run(tone(16000), "en");
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "failed");
        EXPECT_FALSE(fs::exists(model_));
    }
}

TEST_F(Whisper, AModelInAFolderWithANonAsciiNameLoads) {
    const fs::path folder = root_ / platform::path_from_utf8("Zoë");
    fs::create_directories(folder);
    model_ = folder / "model.bin";
    fs::remove(model_);
    fs::copy_file(root_ / "ends.bin", model_);
    auto answer = run(tone(16000), "de");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->dump(), R"({"lang":"de","text":""})");
    // A path that could not be opened would have counted as an unreadable model, and the file
    // would be gone.
    EXPECT_TRUE(fs::exists(model_));
}

TEST_F(Whisper, SilenceAndShortRecordingsNeverLoadTheModel) {
    // Without a file, an attempt to load would answer "failed", so the answers below show that
    // none was made.
    fs::remove(model_);
    EXPECT_EQ(run(std::vector<float>(50000, 0.0f), "de").error(), "mic_denied");
    EXPECT_EQ(run({}, "de").error(), "mic_denied");
    EXPECT_EQ(run(tone(3999), "de").value(), (Json{{"lang", "de"}, {"text", ""}}));
}

TEST_F(Whisper, ARecordingFromTheMicrophoneIsTranscribed) {
    test::Script script;
    script.config = platform::CaptureConfig{1, 48000, platform::SampleFormat::f32};
    // 48000 samples at 48000 per second make one second of sound.
    script.blocks = {test::bytes_of(tone(48000))};
    RecorderSlot slot;
    ASSERT_TRUE(start_recorder(slot, RecordingSetup{std::make_shared<test::ScriptedInput>(script)}));
    auto answer = transcribe(*slot.take(), model_, "it", *engine_);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->dump(), R"({"lang":"it","text":""})");
}

}  // namespace
}  // namespace tinkerly::speech
