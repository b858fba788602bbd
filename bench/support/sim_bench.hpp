#pragma once
// What the benches on the simulated desktop share: a clock whose waits cost nothing, and the demo world.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "a11y/driver/clock.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::bench {

class NoSleepClock final : public a11y::Clock {
 public:
  time_point now() override { return std::chrono::steady_clock::time_point{} + elapsed_; }
  void sleep_for(std::chrono::milliseconds d) override { elapsed_ += d; }

 private:
  std::chrono::milliseconds elapsed_{0};
};

// The demo world of the source tree named by TINKERLY_SOURCE_DIR (the current folder without it); none, with
// a line on standard error, when it is not there.
inline std::optional<Json> load_demo_world() {
  const char* source = std::getenv("TINKERLY_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/platform/automation/demo-world.json");
  if (!in) {
    std::fprintf(stderr, "set TINKERLY_SOURCE_DIR to the source tree\n");
    return std::nullopt;
  }
  return Json::parse(in);
}

}  // namespace tinkerly::bench
