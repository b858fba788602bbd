#pragma once
// The time every wait of the driver goes through, so tests can run the long waits in virtual time.

#include <chrono>
#include <memory>

namespace tinkerly::a11y {

class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual time_point now() = 0;
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

// The monotonic clock of the machine; one shared instance.
std::shared_ptr<Clock> steady_clock();

}  // namespace tinkerly::a11y
