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

// Runs forget_conversations on the runtime and blocks the calling thread until it ends or `bound` has passed
// (a service that never answers must not keep the application from quitting). True when it finished.
bool forget_conversations_blocking(desktop::Runtime& runtime, std::chrono::milliseconds bound);

}  // namespace tinkerly::bridge
