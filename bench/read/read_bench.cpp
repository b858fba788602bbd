// One "read" op end to end on a settled simulated window: backend read, prompt check, redaction where it
// applies, rendering and the change text, without the settle pause itself (the clock does not sleep).
#include <chrono>
#include <cstdio>

#include "a11y/driver/dispatch.hpp"
#include "bench/support/sim_bench.hpp"
#include "platform/automation/sim_desktop.hpp"

using namespace tinkerly;

using bench::NoSleepClock;

int main(int argc, char** argv) {
  const auto world = bench::load_demo_world();
  if (!world) return 1;
  auto sim = plat::sim::SimDesktop::from_world(*world);
  if (!sim) return 1;
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  struct Place {
    const char* name;
    Json open;
  };
  const Place places[] = {
      {"settings", {{"op", "open"}, {"app", "settings"}, {"page", "network-wifi"}}},
      {"device manager", {{"op", "open"}, {"app", "device_manager"}}},
      {"browser", {{"op", "open"}, {"app", "chrome"}, {"page", "site:example.com"}}},
  };
  for (const auto& place : places) {
    a11y::Driver driver(a11y::win_backend_new(*sim), std::make_shared<NoSleepClock>());
    if (a11y::dispatch_op(driver, place.open).value("ok", false) != true) return 1;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) a11y::dispatch_op(driver, {{"op", "read"}});
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("read op, %s: %.3f ms per op (%d rounds)\n", place.name, ms / rounds, rounds);
  }
  return 0;
}
