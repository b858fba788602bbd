#pragma once
// The microphone seam: the default input device's own format, and a stream that delivers interleaved blocks
// in that format to a callback on the library's capture thread. default_audio_input() is ALSA's "default"
// device on Linux (alsa_capture.cpp) and WASAPI's default capture endpoint on Windows (wasapi_capture.cpp);
// tests script their own.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace tinkerly::platform {

enum class SampleFormat { f32, i32, i16, u16, other };

struct CaptureConfig {
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;  // frames per second
    SampleFormat format = SampleFormat::other;
};

struct CaptureError {
    enum class Kind { no_device, denied, other };
    Kind kind = Kind::other;
    std::string text;
};

// One delivered block: `samples` interleaved values of the configured format (not whole frames necessarily).
using CaptureData = std::function<void(const void* data, std::size_t samples)>;
// A failure while the stream runs; the stream goes on where it can.
using CaptureFailure = std::function<void(const std::string& text)>;

class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    virtual std::expected<void, CaptureError> start() = 0;
    // Stops and closes; returns once no callback runs any more and none will. Also done by the destructor.
    virtual void close() = 0;
};

class AudioInput {
public:
    virtual ~AudioInput() = default;
    virtual std::expected<CaptureConfig, CaptureError> default_config() = 0;
    virtual std::expected<std::unique_ptr<CaptureStream>, CaptureError> build(const CaptureConfig& config,
                                                                               CaptureData on_data,
                                                                               CaptureFailure on_failure) = 0;
};

// The system's default microphone. ALSA_CONFIG_PATH can point it at a file for tests, on Linux and under
// Wine's ALSA driver.
std::shared_ptr<AudioInput> default_audio_input();

}  // namespace tinkerly::platform
