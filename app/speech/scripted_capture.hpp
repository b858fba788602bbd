/*
 * Implements the platform's capture interfaces from a Script that is fixed at construction.
 * ScriptedInput answers the configuration and builds Streams, which refer back to it for the
 * script and the counters, so the input must outlive them. The counters are atomic because a test
 * may poll them while the recording thread changes them.
 */
#pragma once
// A scripted microphone for tests: a format, failures at each step, and blocks delivered when the stream
// starts (on the caller's thread, before start() returns).
#include <atomic>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/audio/capture.hpp"

namespace tinkerly::speech::test {

using platform::CaptureConfig;
using platform::CaptureError;

// Copies the samples in host byte order, which is how the capture callback reads them back through
// a cast to T.
template <class T>
std::vector<unsigned char> bytes_of(const std::vector<T>& samples) {
    std::vector<unsigned char> out(samples.size() * sizeof(T));
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

struct Script {
    // The default is a mono float device already at 16 kHz, so its samples need neither mixing nor
    // resampling.
    std::expected<CaptureConfig, CaptureError> config = CaptureConfig{1, 16000, platform::SampleFormat::f32};
    std::optional<CaptureError> build_error, start_error;
    bool config_throws = false;
    std::vector<std::vector<unsigned char>> blocks;  // raw blocks in the configured format
    std::vector<std::string> failures;               // reported after the blocks
    // Must match the format in `config`: it turns bytes into the sample count given to the
    // callback. 1920 bytes of 16-bit samples make 960.
    std::size_t sample_bytes = 4;
};

class ScriptedInput final : public platform::AudioInput {
public:
    explicit ScriptedInput(Script script) : script_(std::move(script)) {}

    std::expected<CaptureConfig, CaptureError> default_config() override {
        // Thrown rather than returned, to end the recording thread before it can report a start.
        if (script_.config_throws) throw std::runtime_error("driver crashed");
        return script_.config;
    }
    std::expected<std::unique_ptr<platform::CaptureStream>, CaptureError> build(const CaptureConfig&,
                                                                                 platform::CaptureData on_data,
                                                                                 platform::CaptureFailure on_failure) override {
        // Counted before the scripted error is looked at, so failed builds count too.
        ++builds;
        if (script_.build_error) return std::unexpected(*script_.build_error);
        return std::make_unique<Stream>(*this, std::move(on_data), std::move(on_failure));
    }

    std::atomic<int> builds{0};
    std::atomic<int> closes{0};

private:
    class Stream final : public platform::CaptureStream {
    public:
        Stream(ScriptedInput& owner, platform::CaptureData on_data, platform::CaptureFailure on_failure)
            : owner_(owner), on_data_(std::move(on_data)), on_failure_(std::move(on_failure)) {}
        // A stream dropped without close() is counted as closed as well.
        ~Stream() override { close(); }
        std::expected<void, CaptureError> start() override {
            // Checked first, so a failed start delivers no blocks.
            if (owner_.script_.start_error) return std::unexpected(*owner_.script_.start_error);
            for (const auto& b : owner_.script_.blocks) on_data_(b.data(), b.size() / owner_.script_.sample_bytes);
            for (const auto& f : owner_.script_.failures) on_failure_(f);
            return {};
        }
        void close() override {
            // Only the first close counts, so an explicit close followed by the destructor adds
            // one, and `closes` is the number of streams closed.
            if (!closed_) ++owner_.closes;
            closed_ = true;
        }

    private:
        ScriptedInput& owner_;
        platform::CaptureData on_data_;
        platform::CaptureFailure on_failure_;
        bool closed_ = false;
    };

    Script script_;
};

}  // namespace tinkerly::speech::test
