// Recording through real ALSA with no sound card: ALSA's file plugin plays a fixture as the default
// capture device.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/speech/recorder.hpp"
#include "platform/audio/alsa_capture.hpp"
#include "tests/support/eventually.hpp"

namespace tinkerly::speech {
namespace {

namespace fs = std::filesystem;

// The amplitude 16000 as a fraction of 16-bit full scale: 0.48828125.
constexpr double kTone = 440.0, kLevel = 16000.0 / 32768.0;
constexpr std::size_t kRate = 48000, kFrames = kRate * 60;

// Counts what the device delivered, so the test knows when the whole fixture has arrived.
class CountingInput final : public platform::AudioInput {
public:
    explicit CountingInput(std::shared_ptr<platform::AudioInput> real) : real_(std::move(real)) {}
    std::expected<platform::CaptureConfig, platform::CaptureError> default_config() override {
        auto config = real_->default_config();
        if (config) channels = config->channels;
        return config;
    }
    std::expected<std::unique_ptr<platform::CaptureStream>, platform::CaptureError> build(
        const platform::CaptureConfig& config, platform::CaptureData on_data,
        platform::CaptureFailure on_failure) override {
        // The callback keeps a plain pointer to this object, which therefore has to outlive the
        // stream.
        auto counting = [this, on_data = std::move(on_data)](const void* data, std::size_t n) {
            on_data(data, n);
            // Added after forwarding, so once the total is reached the recorder has already been
            // handed every counted sample.
            samples += n;
        };
        return real_->build(config, counting, std::move(on_failure));
    }
    std::atomic<std::size_t> samples{0};
    std::atomic<unsigned> channels{0};

private:
    std::shared_ptr<platform::AudioInput> real_;
};

TEST(AlsaCapture, AFixtureThroughTheFilePluginArrivesAt16kHz) {
    RecorderSlot slot;
    auto input = std::make_shared<CountingInput>(platform::alsa_audio_input());

    // No sound card and no configuration: no microphone.
    unsetenv("ALSA_CONFIG_PATH");
    // The failed start must leave the slot free, since the same slot records below.
    auto none = start_recorder(slot, RecordingSetup{input});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "no_mic");

    fs::path dir = fs::temp_directory_path() / ("speech-alsa-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        // The inner block closes the stream, so the samples are flushed before ALSA opens the
        // file.
        std::ofstream raw(dir / "tone.raw", std::ios::binary);
        for (std::size_t i = 0; i < kFrames; ++i) {
            // Both channels get the same value, so the expected mono level doesn't depend on how
            // they are combined.
            auto v = static_cast<std::int16_t>(std::lround(16000.0 * std::sin(2 * M_PI * kTone * i / kRate)));
            raw.write(reinterpret_cast<const char*>(&v), 2).write(reinterpret_cast<const char*>(&v), 2);
        }
        std::ofstream(dir / "asound.conf")
            << "</usr/share/alsa/alsa.conf>\n"
            << "pcm.filein { type file slave.pcm \"null\" file \"/dev/null\" infile \"" << (dir / "tone.raw").string()
            << "\" format \"raw\" }\n"
            << "pcm.!default { type plug slave { pcm \"filein\" format S16_LE rate 48000 channels 2 } }\n";
    }
    // Has to be set before the recorder starts, because that is when the default device is looked
    // up.
    setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(start_recorder(slot, RecordingSetup{input}));
    // Samples are counted per channel: 2,880,000 frames in stereo make 5,760,000.
    ASSERT_TRUE(testing::eventually([&] { return input->samples >= kFrames * input->channels; },
                                    std::chrono::seconds(60)));
    auto recording = slot.take()->finish();
    // Anything ALSA printed while opening, reading or closing the device fails the test.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    unsetenv("ALSA_CONFIG_PATH");
    // The plugin reads tone.raw during the recording, so the folder goes only after finish().
    fs::remove_all(dir);

    ASSERT_TRUE(recording) << recording.error();
    ASSERT_EQ(recording->size(), 960000u);  // the 60 s limit, at 16 kHz
    float peak = 0;
    for (std::size_t k = 0; k < recording->size(); ++k) {
        // 48 kHz to 16 kHz keeps one sample in three, so output k lies at input frame 3k. The
        // tolerance leaves room for 16-bit rounding, at most about 0.000015, but not for a shift
        // by one frame.
        double expected = kLevel * std::sin(2 * M_PI * kTone * (3.0 * k) / kRate);
        ASSERT_NEAR((*recording)[k], expected, 1e-4) << k;
        peak = std::max(peak, std::abs((*recording)[k]));
    }
    // The crest really is sampled: k = 300 is frame 900, and 440 * 900 / 48000 = 8.25 cycles, a
    // quarter past a whole one.
    EXPECT_NEAR(peak, kLevel, 1e-3);
}

}  // namespace
}  // namespace tinkerly::speech
