// Walks a simulated window of 5,000 elements into the element tree, and matches every rule pattern against
// 10,000 names. Run: <build>/bench/backend/a11y_backend_bench

#include <chrono>
#include <cstdio>
#include <ctime>

#include "a11y/backend/worker.hpp"
#include "a11y/rules/patterns.hpp"
#include "platform/automation/sim_desktop.hpp"

using namespace tinkerly;

namespace {

// CPU time used by the calling thread alone, in milliseconds. Waiting and work on other threads do
// not count, so a busy machine disturbs the figures less.
double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

int main() {
  auto sim = plat::sim::SimDesktop::create();
  sim->set_call_log(false);
  sim->edit([](plat::sim::Model& m) {
    auto root = plat::sim::node(R"({"type":"window","name":"Big"})");
    // 100 groups of 1 + 49 elements make 5,000, plus the window itself. In each group i % 3 gives
    // 17 buttons, 16 checkboxes and 16 texts.
    for (int g = 0; g < 100; ++g) {
      auto group = plat::sim::node(R"({"type":"group","name":"Section"})");
      for (int i = 0; i < 49; ++i) {
        group->children.push_back(plat::sim::node(
            i % 3 == 0 ? R"({"type":"button","name":"Apply changes","invoke":true,"focusable":true})"
            : i % 3 == 1 ? R"({"type":"checkbox","name":"Enable feature","toggle":1,"focusable":true})"
                         : R"({"type":"text","name":"Some description of a setting"})"));
      }
      root->children.push_back(group);
    }
    m.add_window(m.add_process("C:\\Apps\\big.exe"), root);
  });

  // The worker is given plain pointers to the simulator, so `sim` is declared first and outlives
  // it. start_worker has to succeed before the windows are listed and tree_cache is used.
  a11y::UiaWorker worker;
  worker.platform = sim.get();
  worker.os = sim.get();
  if (!a11y::start_worker(worker)) return 1;
  auto windows = a11y::list_top_windows(worker);
  if (!windows || windows->empty()) return 1;

  constexpr int rounds = 20;
  double cache_ms = 0, walk_ms = 0;
  std::size_t kept = 0;
  for (int r = 0; r < rounds; ++r) {
    double t0 = thread_cpu_ms();
    // Cache and walk are timed apart because the cache here is built by the simulator; only t1 to
    // t2 measures the walk itself.
    auto cached = windows->front().element->build_updated_cache(*worker.tree_cache);
    double t1 = thread_cpu_ms();
    // Fresh for each round, so the size of element_map is the count of one walk and not a sum over
    // 20.
    a11y::WalkState state;
    auto tree = a11y::walk_element_tree(*cached, 0, state, false);
    double t2 = thread_cpu_ms();
    cache_ms += t1 - t0;
    walk_ms += t2 - t1;
    kept = state.element_map.size();
  }
  std::printf("walk of a 5000-element window (%zu kept): %.2f ms CPU per read (simulated cache build %.2f ms)\n", kept,
              walk_ms / rounds, cache_ms / rounds);

  std::vector<std::string> names;
  for (int i = 0; i < 10000; ++i) {
    static const char* words[] = {"Bluetooth", "Wi-Fi", "Удалить", "Einstellungen", "Sound output", "Passwort",
                                  "Apply", "Impostazioni di rete", "Send feedback", "Display brightness"};
    // The number at the end makes all 10,000 names distinct, while each of the ten phrases is used
    // 1,000 times.
    names.push_back(std::string(words[i % 10]) + " " + std::to_string(i));
  }
  const a11y::Pattern& (*patterns[])() = {
      a11y::OK_BUTTON, a11y::NAV_BUTTON, a11y::APPLY_BUTTON, a11y::POPUP_ROLE, a11y::DONE_BUTTON,
      a11y::SHEET_EXIT_BUTTON, a11y::CANCEL_BUTTON, a11y::ROUTER_ADDRESS, a11y::HOST_NAME, a11y::APP_ID,
      a11y::CONTROL_PANEL_NAME, a11y::BROWSER_SECRET_PAGE, a11y::SECRET_WORDS, a11y::SETTINGS_SECRET_PAGE,
      a11y::PRIVATE_SETTINGS_WORDS, a11y::BROWSER_SETTINGS_URL, a11y::AUTH_PROMPT_TEXT, a11y::UNLOCK_BUTTON,
      a11y::SEARCH_WORDS, a11y::ROUTER_DANGER_WORDS, a11y::IRREVERSIBLE_ACTION, a11y::RESTART_WORDS,
      a11y::REFRESH_BUTTON, a11y::COMMIT_WORDS, a11y::LOGIN_BUTTON, a11y::CONFIRM_BUTTON, a11y::PURCHASE_WORDS,
      a11y::DISCARD_ACTION};
  for (auto p : patterns) p();  // compile outside the timing
  a11y::BLOCKED_APPS();
  a11y::APP_KINDS();
  // Printed at the end, so the compiler cannot drop the matching as unused. One name can add
  // several hits, one for each pattern or table that matches it.
  std::size_t hits = 0;
  double t0 = thread_cpu_ms();
  for (const auto& n : names) {
    for (auto p : patterns) hits += p().matches(n);
    hits += a11y::blocked_app_message(n).has_value();
    hits += a11y::app_kind_of_name(n).has_value();
  }
  double t1 = thread_cpu_ms();
  std::printf("all rule patterns and both tables against 10000 names: %.2f ms CPU (%zu matches)\n", t1 - t0, hits);
  return 0;
}
