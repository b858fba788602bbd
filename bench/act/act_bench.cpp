// One "act" op end to end on the simulated desktop: ref look-up, rules, the prompt read, the press, the read
// after it (until two reads agree) and the change text; the clock never really sleeps, so the waits of the op
// cost nothing. Also a Control Panel change with its Apply press, a combo choice (two presses) and an undo.
#include <chrono>
#include <cstdio>
#include <functional>

#include "a11y/driver/dispatch.hpp"
#include "a11y/driver/menus.hpp"
#include "bench/support/sim_bench.hpp"
#include "platform/automation/sim_desktop.hpp"

using namespace tinkerly;

namespace {

using bench::NoSleepClock;

std::string ref_of(const a11y::Driver& driver, const char* role, const char* name) {
  auto line = a11y::find_outline_line(driver.last_outline->text, role, name);
  return line ? line->ref : std::string();
}

double time_ms(int rounds, const std::function<bool()>& op) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    if (!op()) return -1;
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
  const auto loaded = bench::load_demo_world();
  if (!loaded) return 1;
  const Json& world = *loaded;
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  auto ok = [](const Json& reply) { return reply.value("ok", false); };

  struct Case {
    const char* name;
    Json open;
    const char* role;
    const char* element;
    Json act;  // without "ref"
  };
  const Case cases[] = {
      {"settings toggle", {{"op", "open"}, {"app", "settings"}, {"page", "bluetooth"}}, "toggle", "Bluetooth",
       {{"op", "act"}, {"action", "toggle"}}},
      {"control panel toggle + Apply", {{"op", "open"}, {"app", "control_panel"}, {"page", "Microsoft.Sound"}}, "toggle",
       "Allow applications to take exclusive control of this device", {{"op", "act"}, {"action", "toggle"}}},
      {"combo choice (open + pick)", {{"op", "open"}, {"app", "settings"}, {"page", "display"}}, "list box",
       "Display resolution", {{"op", "act"}, {"action", "select"}, {"value", "1280 × 720"}}},
  };
  for (const auto& c : cases) {
    auto sim = plat::sim::SimDesktop::from_world(world);
    if (!sim) return 1;
    a11y::Driver driver(a11y::win_backend_new(*sim), std::make_shared<NoSleepClock>());
    if (!ok(a11y::dispatch_op(driver, c.open))) return 1;
    Json request = c.act;
    request["ref"] = ref_of(driver, c.role, c.element);
    double ms = time_ms(rounds, [&] { return ok(a11y::dispatch_op(driver, request)); });
    std::printf("act op, %s: %.3f ms per op (%d rounds)\n", c.name, ms, rounds);
  }

  // undo of a Settings switch: the place opened again, the switch found, pressed through act, read and checked.
  // Each round switches it on first (not timed), so every undo really presses.
  auto sim = plat::sim::SimDesktop::from_world(world);
  if (!sim) return 1;
  a11y::Driver driver(a11y::win_backend_new(*sim), std::make_shared<NoSleepClock>());
  if (!ok(a11y::dispatch_op(driver, {{"op", "open"}, {"app", "settings"}, {"page", "bluetooth"}}))) return 1;
  double undo_ms = 0;
  for (int i = 0; i < rounds; ++i) {
    // The page opened again has new elements, so the ref is looked up each round.
    Json changed = a11y::dispatch_op(driver, {{"op", "act"}, {"action", "toggle"}, {"ref", ref_of(driver, "toggle", "Bluetooth")}});
    if (!changed["undo"].is_object()) {
      std::fprintf(stderr, "act: %s\n", changed.dump().c_str());
      return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    Json undone = a11y::dispatch_op(driver, {{"op", "undo"}, {"restore", changed["undo"]}});
    if (!ok(undone)) {
      std::fprintf(stderr, "undo: %s\n", undone.dump().c_str());
      return 1;
    }
    undo_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  std::printf("undo op, settings toggle: %.3f ms per op (%d rounds)\n", undo_ms / rounds, rounds);
  return 0;
}
