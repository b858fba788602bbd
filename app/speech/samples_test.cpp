/*
 * Checks sample conversion, channel mixing, the buffer's limit and the resampler, mostly against
 * exact float values. The mixing tests go through mix, which sends one block through a fresh
 * SampleBuffer and returns what was stored.
 */
#include "app/speech/samples.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tinkerly::speech {
namespace {

// `before` fills that many places with mono samples first, to leave less room, and they are cut
// off the result again.
template <class T>
std::vector<float> mix(std::vector<T> block, unsigned channels, std::size_t limit = 1000, std::size_t before = 0) {
    SampleBuffer buffer(limit);
    std::vector<float> fill(before, 0.25f);
    if (before) buffer.append(fill.data(), fill.size(), 1);
    buffer.append(block.data(), block.size(), channels);
    auto out = buffer.take();
    out.erase(out.begin(), out.begin() + static_cast<long>(before));
    return out;
}

TEST(SampleFormats, EachFormatConvertsToFloat) {
    // Unsigned samples rest at 32768, which becomes 0. The top value 65535 gives 32767 / 32768,
    // just short of 1.
    EXPECT_EQ(mix<std::uint16_t>({32768, 0, 65535}, 1), (std::vector<float>{0.0f, -1.0f, 32767.0f / 32768.0f}));
    EXPECT_EQ(mix<std::int16_t>({-32768, 16384, 0}, 1), (std::vector<float>{-1.0f, 0.5f, 0.0f}));
    EXPECT_EQ(mix<std::int32_t>({std::numeric_limits<std::int32_t>::min(), 1073741824}, 1),
              (std::vector<float>{-1.0f, 0.5f}));
    // Floats pass through unscaled and unclamped, so -2 stays -2.
    EXPECT_EQ(mix<float>({0.3f, -2.0f}, 1), (std::vector<float>{0.3f, -2.0f}));
}

TEST(SampleFormats, ChannelsAreAveragedAndAShortTailIsAFrame) {
    EXPECT_EQ(mix<float>({0.5f, -0.5f}, 2), std::vector<float>{0.0f});
    // Five samples on two channels: the fifth alone, still divided by two.
    EXPECT_EQ(mix<float>({0.1f, 0.3f, 0.2f, 0.4f, 0.8f}, 2), (std::vector<float>{(0.1f + 0.3f) / 2.0f, (0.2f + 0.4f) / 2.0f, 0.8f / 2.0f}));
    EXPECT_EQ(mix<std::int16_t>({16384, 16384, 16384}, 3), std::vector<float>{0.5f});
    // A device that says it has no channels is read as mono.
    EXPECT_EQ(mix<float>({0.1f, 0.2f}, 0), (std::vector<float>{0.1f, 0.2f}));
}

TEST(SampleFormats, NothingIsAppendedBeyondTheLimit) {
    std::vector<float> stereo(2 * 50, 0.5f);
    // With 90 of 100 places taken, 50 stereo frames arrive and only the first 10 fit.
    EXPECT_EQ(mix(stereo, 2, 100, 90).size(), 10u);
    EXPECT_TRUE(mix(stereo, 2, 100, 100).empty());

    SampleBuffer buffer(4);
    const float block[] = {1, 1, 1};
    buffer.append(block, 3, 1);
    // One place is left after the first block, so this call stores one sample and the next stores
    // none.
    buffer.append(block, 3, 1);
    buffer.append(block, 3, 1);
    auto out = buffer.take();
    EXPECT_EQ(out.size(), 4u);
    // take() moves the vector out, so this is the capacity the buffer itself reserved.
    EXPECT_EQ(out.capacity(), 4u);  // reserved once, never grown
}

std::vector<float> ramp(std::size_t n) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    return v;
}

TEST(Resample, LinearInterpolationTo16k) {
    auto in = ramp(480);
    auto at48 = resample_to_16k(in, 48000);
    ASSERT_EQ(at48.size(), 160u);
    for (std::size_t i = 0; i < at48.size(); ++i) ASSERT_EQ(at48[i], in[3 * i]) << i;

    EXPECT_EQ(resample_to_16k(ramp(44100), 44100).size(), 16000u);

    auto low = ramp(100);
    auto at8 = resample_to_16k(low, 8000);
    ASSERT_EQ(at8.size(), 200u);
    // At 8000 Hz each step is half an input sample: even outputs land on an input, odd ones
    // halfway to the next.
    for (std::size_t k = 0; k + 1 < low.size(); ++k) {
        ASSERT_EQ(at8[2 * k], low[k]);
        ASSERT_EQ(at8[2 * k + 1], (low[k + 1] - low[k]) * 0.5f + low[k]);
    }
    // Output 199 lies at position 99.5, past the last pair, and repeats sample 99.
    EXPECT_EQ(at8.back(), low.back());

    EXPECT_EQ(resample_to_16k(low, 16000), low);
    EXPECT_TRUE(resample_to_16k({}, 48000).empty());
    // A full minute must give exactly 60 * 16000 = 960000 samples. The length is truncated, so a
    // ratio rounded the wrong way would show here as one sample too few.
    for (std::uint32_t rate : {8000u, 11025u, 22050u, 32000u, 44100u, 48000u, 96000u, 192000u})
        EXPECT_EQ(resample_to_16k(std::vector<float>(rate * 60, 0.1f), rate).size(), 960000u) << rate;
}

}  // namespace
}  // namespace tinkerly::speech
