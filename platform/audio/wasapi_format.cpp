/*
 * Turns the plain values read from the audio stack into the library's own terms: a mix format into
 * a capture configuration, and a result code into an error kind with a readable text.
 */
#include "platform/audio/wasapi_format.hpp"

#include <cstdio>

namespace tinkerly::platform {

CaptureConfig config_of(const MixFormat& mix) {
    CaptureConfig config{mix.channels, mix.rate, SampleFormat::other};
    // An extensible format names its encoding in sub_tag: tag 0xFFFE, sub_tag 1 and 16 bits give
    // i16, while 24 bits match no branch and stay `other`.
    std::uint16_t tag = mix.tag == MixFormat::kExtensible ? mix.sub_tag : mix.tag;
    if (tag == MixFormat::kIeeeFloat && mix.bits == 32) {
        config.format = SampleFormat::f32;
    } else if (tag == MixFormat::kPcm && mix.bits == 32) {
        config.format = SampleFormat::i32;
    } else if (tag == MixFormat::kPcm && mix.bits == 16) {
        config.format = SampleFormat::i16;
    }
    return config;
}

CaptureError capture_error(const std::string& what, std::uint32_t hresult) {
    CaptureError e;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hresult));
    e.text = what + " failed (os error " + code + ")";
    if (hresult == kNotFound || hresult == kDeviceInvalidated || hresult == kEndpointCreateFailed) {
        e.kind = CaptureError::Kind::no_device;
    } else if (hresult == kAccessDenied) {
        e.kind = CaptureError::Kind::denied;
    }
    return e;
}

}  // namespace tinkerly::platform
