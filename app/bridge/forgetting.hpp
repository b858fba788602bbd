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

// The exit's forgetting: every taken id's call starts at once, each on its own connection, and each is
// ended when `bound` on the bridge's clock runs out, so a hung service holds it for one bound however many
// ids there are. True when every call ended within the bound.
asio::awaitable<bool> forget_conversations_bounded(std::chrono::milliseconds bound);

// Runs forget_conversations_bounded on the runtime and blocks the calling thread until it ends.
bool forget_conversations_blocking(desktop::Runtime& runtime, std::chrono::milliseconds bound);

}  // namespace tinkerly::bridge
