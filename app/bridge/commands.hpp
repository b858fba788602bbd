#pragma once
// The relay commands: each makes one call to the Tinkerly service and answers its result.
#include "app/core/command.hpp"

namespace tinkerly::bridge {

void register_bridge_commands(core::CommandBodies& bodies);

}  // namespace tinkerly::bridge
