/*
 * Runs the real recorder and its threads against a scripted microphone. A Rig bundles slot, setup
 * and input, and its start and stop go through the slot as a caller would. Scripted blocks arrive
 * inside the stream's start(), so a successful start() means the samples are already buffered and
 * no test has to wait for audio. The input's counters show what the recording thread did; where
 * nothing waits for that thread, the test polls them.
 */
#include "app/speech/recorder.hpp"

#include <gtest/gtest.h>

#include <system_error>

#include "app/speech/scripted_capture.hpp"
#include "tests/support/eventually.hpp"

namespace tinkerly::speech {
namespace {

using platform::SampleFormat;
using test::bytes_of;
using test::Script;
using test::ScriptedInput;
using Kind = platform::CaptureError::Kind;

struct Rig {
    explicit Rig(Script script, std::chrono::milliseconds limit = std::chrono::seconds(60))
        : input(std::make_shared<ScriptedInput>(std::move(script))) {
        setup.input = input;
        setup.limit = limit;
    }
    std::expected<void, std::string> start() { return start_recorder(slot, setup); }
    Recording stop() {
        auto recorder = slot.take();
        return recorder ? recorder->finish() : std::unexpected(std::string("no recorder"));
    }
    // The same object as setup.input, kept by its concrete type so that tests can read its
    // counters.
    std::shared_ptr<ScriptedInput> input;
    RecordingSetup setup;
    RecorderSlot slot;
};

// Ten milliseconds of sound: 480 frames with i * 10 on the left and i * 30 on the right, so frame
// i averages to i * 20. The largest value, 479 * 30 = 14370, fits 16 bits.
Script stereo_48k_i16() {
    Script s;
    s.config = platform::CaptureConfig{2, 48000, SampleFormat::i16};
    s.sample_bytes = 2;
    std::vector<std::int16_t> block;
    for (int i = 0; i < 480; ++i) {
        block.push_back(static_cast<std::int16_t>(i * 10));
        block.push_back(static_cast<std::int16_t>(i * 30));
    }
    s.blocks = {bytes_of(block)};
    return s;
}

TEST(Recorder, RecordsMixesAndResamples) {
    Rig rig(stereo_48k_i16());
    ASSERT_TRUE(rig.start());
    auto recording = rig.stop();
    ASSERT_TRUE(recording) << recording.error();
    ASSERT_EQ(recording->size(), 160u);  // 480 stereo frames at 48 kHz
    for (std::size_t i = 0; i < recording->size(); ++i) {
        // 48000 / 16000 is exactly 3, so output i falls on frame 3 * i with nothing to
        // interpolate. Output 159 is frame 477: (4770 + 14310) / 2 = 9540, over 32768.
        auto frame = static_cast<float>(3 * i);
        ASSERT_EQ((*recording)[i], (frame * 10 / 32768.0f + frame * 30 / 32768.0f) / 2.0f) << i;
    }
    // The thread closes the stream before it delivers the result, so the count is settled once
    // stop() returns.
    EXPECT_EQ(rig.input->closes, 1);
    EXPECT_FALSE(rig.slot.recorder);
}

TEST(Recorder, StartFailuresAnswerTheirCodeAndLeaveTheSlotEmpty) {
    struct Case {
        const char* what;
        Script script;
        const char* code;
    };
    // A default Script describes a working device, so each case breaks one step: configuration,
    // format, build, start, or the thread itself.
    Script no_device, denied, other, bad_format, build_denied, start_gone, start_other, crash;
    no_device.config = std::unexpected(platform::CaptureError{Kind::no_device, "none"});
    denied.config = std::unexpected(platform::CaptureError{Kind::denied, "refused"});
    other.config = std::unexpected(platform::CaptureError{Kind::other, "odd"});
    bad_format.config = platform::CaptureConfig{2, 48000, SampleFormat::other};
    build_denied.build_error = platform::CaptureError{Kind::denied, "refused"};
    start_gone.start_error = platform::CaptureError{Kind::no_device, "unplugged"};
    start_other.start_error = platform::CaptureError{Kind::other, "busy"};
    // The exception skips the start report, so start_recorder sees a broken promise instead of a
    // code.
    crash.config_throws = true;
    Case cases[] = {
        {"no default device", no_device, "no_mic"},
        {"permission denied", denied, "mic_denied"},
        {"other failure", other, "failed"},
        {"24-bit device", bad_format, "failed"},
        {"building denied", build_denied, "mic_denied"},
        {"device gone at start", start_gone, "no_mic"},
        {"start failed", start_other, "failed"},
        {"thread ends without a start result", crash, "failed"},
    };
    for (auto& c : cases) {
        Rig rig(c.script);
        auto started = rig.start();
        ASSERT_FALSE(started) << c.what;
        EXPECT_EQ(started.error(), c.code) << c.what;
        EXPECT_FALSE(rig.slot.recorder) << c.what;
    }
    // The close precedes the failure report, so the counter can be read without polling.
    Rig failed_start(start_other);
    (void)failed_start.start();
    EXPECT_EQ(failed_start.input->closes, 1);  // a stream that did not start is closed
}

TEST(Recorder, SecondStartKeepsTheRunningRecording) {
    Rig rig(stereo_48k_i16());
    ASSERT_TRUE(rig.start());
    // The second start answers success without opening another stream.
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.input->builds, 1);
    EXPECT_EQ(rig.stop()->size(), 160u);
    ASSERT_TRUE(rig.start());  // after stop, a fresh recording
    // This recording is still running when the test ends; destroying the slot's recorder tells its
    // thread to stop.
    EXPECT_EQ(rig.input->builds, 2);
}

TEST(Recorder, EndsByItselfAtTheLimitAndIsKeptForStop) {
    Rig rig(stereo_48k_i16(), std::chrono::milliseconds(1));
    ASSERT_TRUE(rig.start());
    // The close comes before resampling, so the result may not be ready yet; stop() below waits
    // for it.
    ASSERT_TRUE(testing::eventually([&] { return rig.input->closes == 1; }));
    ASSERT_TRUE(rig.start());  // the finished recording still holds the slot
    EXPECT_EQ(rig.input->builds, 1);
    EXPECT_EQ(rig.stop()->size(), 160u);
}

TEST(Recorder, AThreadThatCannotBeMadeAnswersFailed) {
    Rig rig(stereo_48k_i16());
    // Throws without running the body, as a starter does when no thread can be made.
    rig.setup.start_thread = [](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    auto started = rig.start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "failed");
    EXPECT_FALSE(rig.slot.recorder);
    EXPECT_EQ(rig.input->builds, 0);
}

TEST(Recorder, StreamErrorsGoToStandardErrorAndTheRecordingGoesOn) {
    Script script = stereo_48k_i16();
    // Reported inside the stream's start(), so the line is written before rig.start() returns and
    // the captured text is complete.
    script.failures = {"buffer overrun"};
    Rig rig(script);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(rig.start());
    auto recording = rig.stop();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "microphone: buffer overrun\n");
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->size(), 160u);
}

TEST(Recorder, DroppingARecorderStopsItsRecording) {
    Rig rig(stereo_48k_i16());
    ASSERT_TRUE(rig.start());
    // Destroys the recorder without finish(). Nothing waits for the thread then, hence the
    // polling.
    rig.slot.take().reset();
    EXPECT_TRUE(testing::eventually([&] { return rig.input->closes == 1; }));
}

}  // namespace
}  // namespace tinkerly::speech
