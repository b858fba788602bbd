#pragma once
// The speech engine over whisper.cpp on the processor (no GPU, no flash attention). Model paths are UTF-8.
#include <memory>

#include "app/speech/engine.hpp"

namespace tinkerly::speech {

std::unique_ptr<SpeechEngine> whisper_engine();

}  // namespace tinkerly::speech
