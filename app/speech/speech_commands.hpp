#pragma once
#include "app/core/command.hpp"

namespace tinkerly::speech {

// Adds the task commands stt_model, stt_start and stt_stop.
void register_speech_commands(core::CommandBodies& bodies);

}  // namespace tinkerly::speech
