#pragma once
// The page's single command handler: finds the command in the table and runs its body, on the main thread
// for main-thread commands, as a detached task on the runtime for task commands.
#include "app/core/command.hpp"
#include "app/core/command_table.hpp"
#include "desktop/invocation.hpp"

namespace tinkerly::core {

// The rejection of a command whose body has not been built into this application.
inline constexpr const char* kNotAvailable = "not available yet";

class Dispatcher {
public:
    // Aborts when a body is registered under a name the table lacks or with the other kind.
    explicit Dispatcher(CommandBodies bodies);

    // True for every name of the table (the call is then answered by the command); false for any other
    // name, which the framework then refuses itself.
    bool dispatch_command(desktop::Invocation call) const;

private:
    CommandBodies bodies_;
};

}  // namespace tinkerly::core
