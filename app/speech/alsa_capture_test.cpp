// Recording from the default microphone with no sound card: ALSA's file plugin plays a fixture as the
// default capture device, read directly on Linux and through WASAPI over Wine's ALSA driver on Windows.
// ALSA reads its configuration from ALSA_CONFIG_PATH, which must be set when the process starts (under Wine
// a change made by the program would not reach ALSA, and the devices are listed once per process): the
// test's environment names the file, which the test writes, and the case without a device runs in a child.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "app/speech/recorder.hpp"
#include "platform/audio/capture.hpp"
#include "platform/process/process.hpp"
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
        if (config) {
            channels = config->channels;
            format = config->format;
        }
        return config;
    }
    std::expected<std::unique_ptr<platform::CaptureStream>, platform::CaptureError> build(
        const platform::CaptureConfig& config, platform::CaptureData on_data,
        platform::CaptureFailure on_failure) override {
        auto counting = [this, on_data = std::move(on_data)](const void* data, std::size_t n) {
            on_data(data, n);
            samples += n;
        };
        return real_->build(config, counting, std::move(on_failure));
    }
    std::atomic<std::size_t> samples{0};
    std::atomic<unsigned> channels{0};
    std::atomic<platform::SampleFormat> format{platform::SampleFormat::other};

private:
    std::shared_ptr<platform::AudioInput> real_;
};

// The configuration file as a path of this program; under Wine the Unix path is on the current drive.
fs::path config_file() {
    const char* path = std::getenv("ALSA_CONFIG_PATH");
    return path ? fs::path(path) : fs::path();
}

void write_config(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// 60 s of a 440 Hz tone, 16-bit stereo at 48 kHz.
void write_tone(const fs::path& file) {
    std::vector<std::int16_t> raw(kFrames * 2);
    for (std::size_t i = 0; i < kFrames; ++i)
        raw[2 * i] = raw[2 * i + 1] =
            static_cast<std::int16_t>(std::lround(16000.0 * std::sin(2 * std::numbers::pi * kTone * i / kRate)));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(raw.data()), raw.size() * 2);
}

constexpr char kNoDeviceChild[] = "TINKERLY_ALSA_TEST_NO_DEVICE";

TEST(AlsaCapture, WithoutACaptureDeviceThereIsNoMicrophone) {
    if (std::getenv(kNoDeviceChild)) {
        RecorderSlot slot;
        auto none = start_recorder(slot, RecordingSetup{platform::default_audio_input()});
        ASSERT_FALSE(none);
        EXPECT_EQ(none.error(), "no_mic");
        return;
    }
    ASSERT_FALSE(config_file().empty()) << "ALSA_CONFIG_PATH is not set";
    fs::create_directories(config_file().parent_path());
    write_config(config_file(), "# no devices\n");
    auto self = platform::current_executable();
    ASSERT_TRUE(self) << self.error();
    auto child = platform::run_and_capture(*self, {"--gtest_filter=AlsaCapture.WithoutACaptureDevice*"},
                                           {{kNoDeviceChild, "1"}});
    ASSERT_TRUE(child) << child.error();
    EXPECT_EQ(child->exit_code, 0) << child->standard_output;
    EXPECT_NE(child->standard_output.find("[  PASSED  ] 1 test"), std::string::npos) << child->standard_output;
}

TEST(AlsaCapture, AToneFromTheDefaultDeviceArrivesAt16kHz) {
    ASSERT_FALSE(config_file().empty()) << "ALSA_CONFIG_PATH is not set";
    fs::create_directories(config_file().parent_path());
    RecorderSlot slot;
    auto input = std::make_shared<CountingInput>(platform::default_audio_input());

    // ALSA reads the fixture by its Unix path.
    std::string tone = config_file().parent_path().generic_string() + "/tone.raw";
    write_tone(tone);
    write_config(config_file(), "</usr/share/alsa/alsa.conf>\n"
                 "pcm.filein { type file slave.pcm \"null\" file \"/dev/null\" infile \"" + tone +
                 "\" format \"raw\" }\n"
                 "pcm.!default { type plug slave { pcm \"filein\" format S16_LE rate 48000 channels 2 } }\n");

    ::testing::internal::CaptureStderr();
    auto started = start_recorder(slot, RecordingSetup{input});
    ASSERT_TRUE(started) << started.error();
    ASSERT_TRUE(testing::eventually([&] { return input->samples >= kFrames * input->channels; },
                                    std::chrono::seconds(50)));
    auto recording = slot.take()->finish();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    fs::remove(tone);

    // Both systems offer the device's float samples.
    EXPECT_EQ(input->format, platform::SampleFormat::f32);
    ASSERT_TRUE(recording) << recording.error();
    ASSERT_EQ(recording->size(), 960000u);  // the 60 s limit, at 16 kHz

    // Level and pitch. Wine's driver skips ahead in a source faster than real time, so the pitch is read from
    // the spacing of rising zero crossings, which a skip disturbs only once.
    float peak = 0;
    std::vector<std::size_t> spacing;
    std::size_t last_rise = 0;
    for (std::size_t k = 1; k < recording->size(); ++k) {
        peak = std::max(peak, std::abs((*recording)[k]));
        if ((*recording)[k - 1] < 0 && (*recording)[k] >= 0) {
            if (last_rise) spacing.push_back(k - last_rise);
            last_rise = k;
        }
    }
    EXPECT_NEAR(peak, kLevel, 1e-3);
    const double period = 16000.0 / kTone;  // 36.4 samples
    double in_band = 0, sum = 0;
    for (std::size_t d : spacing) {
        if (std::abs(static_cast<double>(d) - period) < period * 0.1) {
            ++in_band;
            sum += static_cast<double>(d);
        }
    }
    ASSERT_GT(in_band, 0.9 * static_cast<double>(spacing.size()));
    EXPECT_NEAR(16000.0 / (sum / in_band), kTone, 1.0);
#ifndef _WIN32
    // ALSA hands over the fixture from its first frame: every third sample of it.
    for (std::size_t k = 0; k < recording->size(); ++k) {
        double expected = kLevel * std::sin(2 * std::numbers::pi * kTone * (3.0 * k) / kRate);
        ASSERT_NEAR((*recording)[k], expected, 1e-4) << k;
    }
#endif
}

}  // namespace
}  // namespace tinkerly::speech
