#pragma once
#include "app/core/command.hpp"

namespace tinkerly::update {

// Adds the task commands version_info and update_now.
void register_update_commands(core::CommandBodies& bodies);

}  // namespace tinkerly::update
