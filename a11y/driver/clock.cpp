/*
 * Backs the driver's waits with std::chrono::steady_clock and a real thread sleep, through one
 * instance that is built on the first call and then shared.
 */
#include "a11y/driver/clock.hpp"

#include <thread>

namespace tinkerly::a11y {
namespace {

class SteadyClock final : public Clock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  void sleep_for(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

std::shared_ptr<Clock> steady_clock() {
  static const std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>();
  return clock;
}

}  // namespace tinkerly::a11y
