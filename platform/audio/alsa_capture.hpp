#pragma once
// The default ALSA capture device ("default", so ALSA_CONFIG_PATH can point it at a file for tests).
#include <memory>

#include "platform/audio/capture.hpp"

namespace tinkerly::platform {

std::shared_ptr<AudioInput> alsa_audio_input();

}  // namespace tinkerly::platform
