#include "app/core/dispatcher.hpp"

#include <cstdio>
#include <cstdlib>

#include "desktop/runtime.hpp"

namespace tinkerly::core {
namespace {

void answer(desktop::Responder& responder, const Answer& result) {
    if (result) {
        responder.resolve(*result);
    } else {
        responder.reject(result.error());
    }
}

CommandContext context_of(const desktop::Invocation& call) { return CommandContext{call.app, call.window_label}; }

Answer run_main(const CommandSpec& spec, const MainBody& body, const desktop::Invocation& call) {
    auto args = read_arguments(spec, call.args, call);
    if (!args) return std::unexpected(args.error());
    try {
        return body(*args, context_of(call));
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

asio::awaitable<void> run_task(const CommandSpec* spec, TaskBody body, desktop::Invocation call) {
    Answer result;
    auto args = read_arguments(*spec, call.args, call);
    if (!args) {
        result = std::unexpected(args.error());
    } else {
        try {
            // Built outside the co_await expression: g++ 12 mishandles temporaries inside it.
            asio::awaitable<Answer> pending = body(std::move(*args), context_of(call));
            result = co_await std::move(pending);
        } catch (const std::exception& e) {
            result = std::unexpected(std::string(e.what()));
        }
    }
    // The task lets go of the application before answering, so a caller that ends with the answer never
    // leaves the runtime's last owner inside one of the runtime's own threads.
    call.app.reset();
    answer(*call.responder, result);
}

}  // namespace

Dispatcher::Dispatcher(CommandBodies bodies) : bodies_(std::move(bodies)) {
    for (const auto& [name, body] : bodies_) {
        const CommandSpec* spec = find_command(name);
        bool is_main = std::holds_alternative<MainBody>(body);
        if (!spec || is_main != (spec->kind == CommandKind::main)) {
            std::fprintf(stderr, "command body registered with the wrong name or kind: %s\n", name.c_str());
            std::abort();
        }
    }
}

bool Dispatcher::dispatch_command(desktop::Invocation call) const {
    const CommandSpec* spec = find_command(call.command);
    if (!spec) return false;
    auto found = bodies_.find(spec->name);
    if (found == bodies_.end()) {
        // Arguments are still checked first, so a page sees the same rejection either way.
        auto args = read_arguments(*spec, call.args, call);
        call.responder->reject(args ? std::string(kNotAvailable) : args.error());
        return true;
    }
    if (const auto* main_body = std::get_if<MainBody>(&found->second)) {
        answer(*call.responder, run_main(*spec, *main_body, call));
        return true;
    }
    auto& runtime = call.app->runtime();
    runtime.spawn(run_task(spec, std::get<TaskBody>(found->second), std::move(call)));
    return true;
}

}  // namespace tinkerly::core
