#pragma once
// The capture callback's arithmetic: interleaved device samples to mono float, and the resampling of a
// finished recording to the 16 kHz the speech engine takes.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tinkerly::speech {

inline constexpr std::uint32_t kEngineRate = 16000;
inline constexpr std::uint32_t kMaxSeconds = 60;

// Mono samples at the device rate, shared by the capture callback (appends) and the recording thread (takes).
// Room for the whole limit is reserved once, so appending never reallocates and memory never grows past it.
class SampleBuffer {
public:
    explicit SampleBuffer(std::size_t limit) : limit_(limit) { samples_.reserve(limit); }

    template <class T>
    void append(const T* block, std::size_t count, unsigned channels);

    std::vector<float> take() {
        std::lock_guard lock(mutex_);
        return std::move(samples_);
    }
    std::size_t limit() const { return limit_; }

private:
    std::mutex mutex_;
    std::vector<float> samples_;
    std::size_t limit_;
};

inline float to_float(float v) { return v; }
inline float to_float(std::int32_t v) { return static_cast<float>(v) / 2147483648.0f; }
inline float to_float(std::int16_t v) { return static_cast<float>(v) / 32768.0f; }
inline float to_float(std::uint16_t v) { return static_cast<float>(static_cast<int>(v) - 32768) / 32768.0f; }

// Frames of `channels` samples (a short piece at the end counts as a frame), each averaged over `channels`;
// frames beyond the limit are dropped.
template <class T>
void SampleBuffer::append(const T* block, std::size_t count, unsigned channels) {
    if (channels == 0) channels = 1;
    std::lock_guard lock(mutex_);
    std::size_t room = samples_.size() < limit_ ? limit_ - samples_.size() : 0;
    std::size_t frames = (count + channels - 1) / channels;
    if (frames > room) frames = room;
    for (std::size_t f = 0; f < frames; ++f) {
        std::size_t first = f * channels;
        std::size_t end = first + channels < count ? first + channels : count;
        float sum = 0.0f;
        for (std::size_t s = first; s < end; ++s) sum += to_float(block[s]);
        samples_.push_back(sum / static_cast<float>(channels));
    }
}

// Linear interpolation from `rate` to 16 kHz, without filtering.
std::vector<float> resample_to_16k(std::vector<float> in, std::uint32_t rate);

}  // namespace tinkerly::speech
