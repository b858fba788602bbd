/*
 * Checks the two portable decisions of the WASAPI capture with tables of literal values, so no
 * audio device is needed. One table feeds mix formats to config_of(), the other feeds result codes
 * to capture_error().
 */
#include "platform/audio/wasapi_format.hpp"

#include <gtest/gtest.h>

namespace tinkerly::platform {
namespace {

constexpr std::uint16_t kPcm = MixFormat::kPcm, kFloat = MixFormat::kIeeeFloat, kExt = MixFormat::kExtensible;

// The rows pair each readable tag and width, plain and extensible, with near misses such as a
// 64-bit float. The row whose sub-format is itself the extensible tag shows that sub_tag is looked
// up once and not followed further.
TEST(WasapiFormat, MixFormatsMapToTheFourReadableFormatsOnly) {
    struct Case {
        MixFormat mix;
        SampleFormat want;
    } cases[] = {
        {{kFloat, 2, 48000, 32, 0}, SampleFormat::f32},
        {{kPcm, 1, 44100, 32, 0}, SampleFormat::i32},
        {{kPcm, 2, 16000, 16, 0}, SampleFormat::i16},
        {{kExt, 2, 48000, 32, kFloat}, SampleFormat::f32},
        {{kExt, 6, 96000, 32, kPcm}, SampleFormat::i32},  // 24 valid bits in a 32-bit container read as i32
        {{kExt, 2, 48000, 16, kPcm}, SampleFormat::i16},
        {{kFloat, 2, 48000, 64, 0}, SampleFormat::other},
        {{kPcm, 2, 48000, 24, 0}, SampleFormat::other},
        {{kPcm, 1, 8000, 8, 0}, SampleFormat::other},
        {{kExt, 2, 48000, 24, kPcm}, SampleFormat::other},
        {{kExt, 2, 48000, 32, 0}, SampleFormat::other},  // a sub-format outside the standard family
        {{kExt, 2, 48000, 32, kExt}, SampleFormat::other},
        {{0x0002, 1, 8000, 16, 0}, SampleFormat::other},  // ADPCM
    };
    for (const auto& c : cases) {
        CaptureConfig got = config_of(c.mix);
        // A failed expectation doesn't stop the loop, so the trace tells which row it came from.
        SCOPED_TRACE(testing::Message() << "tag " << c.mix.tag << " sub " << c.mix.sub_tag << " bits " << c.mix.bits);
        EXPECT_EQ(got.format, c.want);
        // Channels and rate must come through unchanged even where the format is `other`.
        EXPECT_EQ(got.channels, c.mix.channels);
        EXPECT_EQ(got.rate, c.mix.rate);
    }
}

TEST(WasapiFormat, FailuresAreClassifiedByTheirCode) {
    using Kind = CaptureError::Kind;
    struct Case {
        std::uint32_t hresult;
        Kind want;
    } cases[] = {
        {kNotFound, Kind::no_device},     {kDeviceInvalidated, Kind::no_device},
        {kEndpointCreateFailed, Kind::no_device}, {kAccessDenied, Kind::denied},
        {0x80004005, Kind::other},  // E_FAIL
        {0x88890008, Kind::other},  // AUDCLNT_E_UNSUPPORTED_FORMAT
    };
    for (const auto& c : cases) EXPECT_EQ(capture_error("x", c.hresult).kind, c.want) << std::hex << c.hresult;
    // Pins the exact wording, including the eight upper-case hex digits of the code.
    EXPECT_EQ(capture_error("starting the capture stream", kDeviceInvalidated).text,
              "starting the capture stream failed (os error 0x88890004)");
}

}  // namespace
}  // namespace tinkerly::platform
