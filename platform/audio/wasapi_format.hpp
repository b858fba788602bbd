#pragma once
// What the WASAPI capture decides, in portable code: which of our sample formats a shared-mode mix format
// is, and how an audio-client failure is classified. wasapi_capture.cpp only reads the OS values into
// these types.
#include <cstdint>
#include <string>

#include "platform/audio/capture.hpp"

namespace tinkerly::platform {

// The fields of a WAVEFORMATEX (and of WAVEFORMATEXTENSIBLE's sub-format) that decide the sample format.
struct MixFormat {
    static constexpr std::uint16_t kPcm = 0x0001, kIeeeFloat = 0x0003, kExtensible = 0xFFFE;
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;  // the container's size
    // For the extensible tag: the sub-format GUID's tag, when the GUID is one of the standard
    // {tag-0000-0010-8000-00AA00389B71} family, or 0 for any other GUID.
    std::uint16_t sub_tag = 0;
};

// The capture configuration of a mix format; format `other` for one we can't read.
CaptureConfig config_of(const MixFormat& mix);

inline constexpr std::uint32_t kNotFound = 0x80070490;              // E_NOTFOUND
inline constexpr std::uint32_t kAccessDenied = 0x80070005;          // E_ACCESSDENIED
inline constexpr std::uint32_t kDeviceInvalidated = 0x88890004;     // AUDCLNT_E_DEVICE_INVALIDATED
inline constexpr std::uint32_t kEndpointCreateFailed = 0x8889000F;  // AUDCLNT_E_ENDPOINT_CREATE_FAILED

// A failed call of the audio stack as a capture error: `what` names the call, the text ends with the code.
CaptureError capture_error(const std::string& what, std::uint32_t hresult);

}  // namespace tinkerly::platform
