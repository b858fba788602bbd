#pragma once
// Polls a condition that another thread makes true, for cross-thread tests (never a stand-in for virtual time).
#include <chrono>
#include <thread>

namespace tinkerly::testing {

template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
}

}  // namespace tinkerly::testing
