// The default ALSA capture device ("default"). Linux only: ALSA calls, its error codes classified, and the
// reading thread.
#include "platform/audio/capture.hpp"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <mutex>
#include <thread>
#include <vector>

namespace tinkerly::platform {
namespace {

// ALSA prints its own diagnostics to standard error; the application's only microphone line is its own.
void quiet(const char*, int, const char*, int, const char*, ...) {}

// The error handler is one for the whole process, so it is set once; open_default() does this
// first because opening can already print.
void silence_alsa() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&quiet); });
}

// Takes ALSA's negative errno codes: -ENOENT is -2 and gives a text ending in "(os error 2)" with
// kind no_device. Codes outside the two groups keep the default kind `other`.
CaptureError error_of(int code) {
    CaptureError e;
    e.text = std::string(snd_strerror(code)) + " (os error " + std::to_string(-code) + ")";
    if (code == -ENOENT || code == -ENODEV || code == -ENXIO) {
        e.kind = CaptureError::Kind::no_device;
    } else if (code == -EACCES || code == -EPERM) {
        e.kind = CaptureError::Kind::denied;
    }
    return e;
}

struct PcmClose {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmClose>;

struct HwFree {
    void operator()(snd_pcm_hw_params_t* p) const { snd_pcm_hw_params_free(p); }
};

constexpr unsigned kPreferredRate = 48000;
constexpr unsigned kPreferredChannels = 2;
constexpr snd_pcm_uframes_t kPeriodFrames = 1024;

struct FormatChoice {
    snd_pcm_format_t alsa;
    SampleFormat ours;
};
// In order of preference: without a requested configuration, configure() takes the first one the
// device accepts.
constexpr FormatChoice kFormats[] = {
    {SND_PCM_FORMAT_FLOAT_LE, SampleFormat::f32},
    {SND_PCM_FORMAT_S32_LE, SampleFormat::i32},
    {SND_PCM_FORMAT_S16_LE, SampleFormat::i16},
    {SND_PCM_FORMAT_U16_LE, SampleFormat::u16},
};

std::size_t bytes_per_sample(SampleFormat f) {
    return (f == SampleFormat::f32 || f == SampleFormat::i32) ? 4 : 2;
}

std::expected<Pcm, CaptureError> open_default() {
    silence_alsa();
    snd_pcm_t* raw = nullptr;
    // Non-blocking mode makes a busy device fail at once instead of waiting, and makes reads
    // return -EAGAIN when no frames are there.
    int rc = snd_pcm_open(&raw, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (rc < 0) return std::unexpected(error_of(rc));
    return Pcm(raw);
}

// Sets the device up for `config` (or, with format `other`, for the first format of ours it takes) and
// answers what it was set to.
std::expected<CaptureConfig, CaptureError> configure(snd_pcm_t* pcm, const CaptureConfig* wanted) {
    snd_pcm_hw_params_t* raw = nullptr;
    int rc = snd_pcm_hw_params_malloc(&raw);
    if (rc < 0) return std::unexpected(error_of(rc));
    std::unique_ptr<snd_pcm_hw_params_t, HwFree> hw(raw);
    if ((rc = snd_pcm_hw_params_any(pcm, raw)) < 0) return std::unexpected(error_of(rc));
    if ((rc = snd_pcm_hw_params_set_access(pcm, raw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        return std::unexpected(error_of(rc));

    CaptureConfig got;
    const FormatChoice* choice = nullptr;
    for (const auto& f : kFormats) {
        bool wanted_one = wanted ? f.ours == wanted->format : true;
        if (wanted_one && snd_pcm_hw_params_test_format(pcm, raw, f.alsa) == 0) {
            choice = &f;
            break;
        }
    }
    if (!choice) return got;  // format `other`: a device we can't read
    if ((rc = snd_pcm_hw_params_set_format(pcm, raw, choice->alsa)) < 0) return std::unexpected(error_of(rc));
    unsigned channels = wanted ? wanted->channels : kPreferredChannels;
    unsigned rate = wanted ? wanted->rate : kPreferredRate;
    // The _near calls write back the closest value the device offers, for example 44100 for a
    // requested 48000, so the result can differ from the request and build() has to compare the
    // two.
    if ((rc = snd_pcm_hw_params_set_channels_near(pcm, raw, &channels)) < 0) return std::unexpected(error_of(rc));
    if ((rc = snd_pcm_hw_params_set_rate_near(pcm, raw, &rate, nullptr)) < 0) return std::unexpected(error_of(rc));
    snd_pcm_uframes_t period = kPeriodFrames;
    // Only a wish: the result is ignored, since read_loop() asks for up to kPeriodFrames whatever
    // period was set.
    snd_pcm_hw_params_set_period_size_near(pcm, raw, &period, nullptr);
    // Installs the parameters and also prepares the device, so start() can call snd_pcm_start()
    // directly.
    if ((rc = snd_pcm_hw_params(pcm, raw)) < 0) return std::unexpected(error_of(rc));
    got.channels = static_cast<std::uint16_t>(channels);
    got.rate = rate;
    got.format = choice->ours;
    return got;
}

class AlsaStream final : public CaptureStream {
public:
    AlsaStream(Pcm pcm, CaptureConfig config, CaptureData on_data, CaptureFailure on_failure)
        : pcm_(std::move(pcm)), config_(config), on_data_(std::move(on_data)), on_failure_(std::move(on_failure)) {}
    ~AlsaStream() override { close(); }

    std::expected<void, CaptureError> start() override {
        int rc = snd_pcm_start(pcm_.get());
        if (rc < 0) return std::unexpected(error_of(rc));
        reader_ = std::thread([this] { read_loop(); });
        return {};
    }

    // Can be called repeatedly, but not from a callback: those run on the reader thread, which
    // would then join itself. The stream can't be started again afterwards.
    void close() override {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        pcm_.reset();
    }

private:
    void read_loop() {
        // Stereo f32 makes 4 * 2 = 8 bytes a frame, so the block holds 8 * 1024 = 8192 bytes.
        std::size_t frame_bytes = bytes_per_sample(config_.format) * std::max<unsigned>(config_.channels, 1);
        std::vector<unsigned char> block(frame_bytes * kPeriodFrames);
        while (!stop_) {
            // The 100 ms limit bounds how long this wait can keep close() from finishing when no
            // sound arrives.
            int ready = snd_pcm_wait(pcm_.get(), 100);
            if (stop_) break;
            if (ready == 0) continue;
            snd_pcm_sframes_t n = ready < 0 ? ready : snd_pcm_readi(pcm_.get(), block.data(), kPeriodFrames);
            if (n == -EAGAIN) continue;
            if (n < 0) {
                on_failure_(snd_strerror(static_cast<int>(n)));
                // After an overrun, recovery only prepares the device, so capture has to be
                // started again. After an interrupted call the device may still be running and the
                // start fails; the state check keeps the loop going then, and otherwise ends it.
                if (snd_pcm_recover(pcm_.get(), static_cast<int>(n), 1) < 0 || snd_pcm_start(pcm_.get()) < 0) {
                    if (snd_pcm_state(pcm_.get()) != SND_PCM_STATE_RUNNING) break;
                }
                continue;
            }
            // Frames become samples: 1024 stereo frames are delivered as 2048.
            on_data_(block.data(), static_cast<std::size_t>(n) * std::max<unsigned>(config_.channels, 1));
        }
    }

    Pcm pcm_;
    CaptureConfig config_;
    CaptureData on_data_;
    CaptureFailure on_failure_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

class AlsaInput final : public AudioInput {
public:
    std::expected<CaptureConfig, CaptureError> default_config() override {
        auto pcm = open_default();
        if (!pcm) return std::unexpected(pcm.error());
        return configure(pcm->get(), nullptr);
    }

    std::expected<std::unique_ptr<CaptureStream>, CaptureError> build(const CaptureConfig& config,
                                                                       CaptureData on_data,
                                                                       CaptureFailure on_failure) override {
        auto pcm = open_default();
        if (!pcm) return std::unexpected(pcm.error());
        auto got = configure(pcm->get(), &config);
        if (!got) return std::unexpected(got.error());
        if (got->format != config.format || got->channels != config.channels || got->rate != config.rate)
            return std::unexpected(CaptureError{CaptureError::Kind::other, "the device changed its format"});
        return std::make_unique<AlsaStream>(std::move(*pcm), config, std::move(on_data), std::move(on_failure));
    }
};

}  // namespace

std::shared_ptr<AudioInput> default_audio_input() { return std::make_shared<AlsaInput>(); }

}  // namespace tinkerly::platform
