#pragma once
// PENDING_CONVERSATIONS and telling the service to forget them.
#include <asio.hpp>
#include <chrono>
#include <set>
#include <string>

#include "desktop/runtime.hpp"

namespace tinkerly::bridge {

// Records a conversation id (`run` does this before it contacts the service).
void record_conversation(std::string id);
// Takes the whole record, leaving it empty; ids come in ascending byte order.
std::set<std::string> take_pending_conversations();

// One `forget` call per taken id, in order; every failure is ignored.
asio::awaitable<void> forget_conversations();

// The same, with each call given at most `per_call` on the bridge's clock. A call that runs out of it is
// ended and the ids after it are dropped: a service that let one call hang will not answer the next, and
// quitting must not wait for it once per id. True when every id's call ended within its bound.
asio::awaitable<bool> forget_conversations_bounded(std::chrono::milliseconds per_call);

// Runs forget_conversations_bounded on the runtime and blocks the calling thread until it ends.
bool forget_conversations_blocking(desktop::Runtime& runtime, std::chrono::milliseconds per_call);

}  // namespace tinkerly::bridge
