/*
 * Puts a test on the calling side of the session port and returns each reply as plain Json. SetUp
 * builds the desktop, wires a session manager to it through hooks that count banners and watches,
 * and sets the port on top. A test opens an app, takes refs from the outline that open and read
 * store in the fixture, and acts on them. act leaves that outline alone, so a test reads again
 * before looking up what a press revealed.
 */
#pragma once
// The automation session over the real backend on the simulated desktop of the demo world, in virtual time,
// driven through the session port as the service's ops arrive.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <regex>

#include "a11y/backend/backend.hpp"
#include "a11y/driver/session.hpp"
#include "app/session/session_port.hpp"
#include "platform/automation/sim_desktop.hpp"
#include "tests/session/fakes.hpp"

namespace tinkerly::testing {

// TINKERLY_SOURCE_DIR has to be set: its value goes straight into a std::string.
inline Json load_demo_world() {
  std::ifstream in(std::string(std::getenv("TINKERLY_SOURCE_DIR")) + "/platform/automation/demo-world.json");
  return Json::parse(in);
}

class ActSession : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = *plat::sim::SimDesktop::from_world(load_demo_world());
    a11y::SessionHooks hooks;
    hooks.new_backend = [this] { return a11y::win_backend_new(sim); };
    hooks.clock = clock;
    hooks.start_watch = [this](a11y::SharedFlag, a11y::SharedFlag) { ++watches; };
    hooks.open_banner = [this] { ++banners_opened; };
    hooks.close_banner = [this] { ++banners_closed; };
    manager = std::make_shared<a11y::SessionManager>(hooks);
    port = std::make_shared<session::SessionPort>(manager, [this]() -> asio::thread_pool& { return pool; });
  }
  void TearDown() override {
    clock->run_free();
    manager->end_a11y_session();
  }

  // Turns the port's callback into a return value: get() blocks until the callback has run, which
  // also keeps alive the promise it holds by reference.
  Json op(Json request) {
    std::promise<Json> reply;
    auto answer = reply.get_future();
    port->run_op(std::move(request), [&reply](Json r) { reply.set_value(std::move(r)); });
    return answer.get();
  }
  Json open(std::string app, std::string page = "") {
    Json request{{"op", "open"}, {"app", app}};
    if (!page.empty()) request["page"] = page;
    Json reply = op(request);
    EXPECT_EQ(reply["ok"], true) << reply;
    outline = reply.value("outline", "");
    return reply;
  }
  Json read() {
    Json reply = op({{"op", "read"}, {"full", true}});
    EXPECT_EQ(reply["ok"], true) << reply;
    outline = reply.value("outline", "");
    return reply;
  }
  Json act(const std::string& ref, std::string action = "", std::optional<std::string> value = std::nullopt,
           bool confirmed = false) {
    Json request{{"op", "act"}, {"ref", ref}};
    if (!action.empty()) request["action"] = action;
    if (value) request["value"] = *value;
    if (confirmed) request["confirmed"] = true;
    return op(request);
  }
  // The ref of the first line of the last outline with this role word and quoted name.
  std::string ref_of(const std::string& role, const std::string& name) {
    std::smatch m;
    // The name is escaped, so "Buy Pro for $4.99" is searched as Buy Pro for \$4\.99, and the
    // closing quote keeps "Buy Pro" from matching that longer name.
    std::regex line("\\[([a-z]\\d+)\\] " + role + " \"" + std::regex_replace(name, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "\"");
    if (std::regex_search(outline, m, line)) return m[1];
    ADD_FAILURE() << role << " " << name << " not in\n" << outline;
    return "x0";
  }
  static std::string code_of(const Json& reply) { return reply.value("error", std::string("<ok>")); }
  // The method must match exactly, the node only as a part of the call's arguments; an empty node
  // counts every logged call of the method.
  int presses(std::string_view method, std::string_view node) {
    int n = 0;
    for (auto& c : sim->calls()) n += c.method == method && c.args.find(node) != std::string::npos;
    return n;
  }
  template <class F>
  void edit_live(const std::string& name, F change) {
    // Changes each node of this name in every window of the model, not just the first.
    sim->edit([&](plat::sim::Model& m) {
      for (auto& w : m.windows) visit(w.root, name, change);
    });
  }
  template <class F>
  static void visit(const plat::sim::NodeRef& n, const std::string& name, F&& change) {
    if (n->name == name) change(*n);
    for (auto& c : n->children) visit(c, name, change);
  }
  // Empty when no node has the name; with several, the last one visited wins.
  std::optional<int> live_toggle(const std::string& name) {
    std::optional<int> state;
    edit_live(name, [&](plat::sim::Node& n) { state = n.toggle_state; });
    return state;
  }

  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  std::shared_ptr<plat::sim::SimDesktop> sim;
  // Declared before port, whose callback hands out this pool, so the fixture lets go of port
  // first.
  asio::thread_pool pool{2};
  std::shared_ptr<a11y::SessionManager> manager;
  std::shared_ptr<session::SessionPort> port;
  std::string outline;
  std::atomic<int> watches = 0, banners_opened = 0, banners_closed = 0;
};

}  // namespace tinkerly::testing
