// A repair through the bridge and the stand-in service whose `ui` lines reach the real driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/bridge/a11y_port.hpp"
#include "app/bridge/clock.hpp"
#include "app/bridge/commands.hpp"
#include "app/bridge/locale.hpp"
#include "app/bridge/service_call.hpp"
#include "app/core/app_handle_holder.hpp"
#include "app/session/session_port.hpp"
#include "platform/automation/sim_desktop.hpp"
#include "platform/pipe/pipe.hpp"
#include "tests/bridge/service_address.hpp"
#include "tests/session/fakes.hpp"
#include "tools/standin-service/canned.hpp"
#include "tools/standin-service/standin.hpp"

namespace tinkerly::testing {
namespace {

class NoWaitClock : public bridge::Clock {
 public:
  asio::awaitable<void> sleep(std::chrono::milliseconds) override { co_return; }
};

// Virtual time that moves by each sleep at once (a real millisecond passes, so the watch does not spin).
class QuickClock final : public a11y::Clock {
 public:
  time_point now() override { return origin_ + std::chrono::milliseconds(elapsed_.load()); }
  void sleep_for(std::chrono::milliseconds d) override {
    elapsed_ += d.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  time_point origin_ = std::chrono::steady_clock::now();
  std::atomic<std::int64_t> elapsed_ = 0;
};

TEST(BridgeSession, FixCallGetsRealOpRepliesAndRunEndsTheSession) {
  ServiceAddress address;
  standin::Service service(address.path());
  ASSERT_TRUE(service.start());
  bridge::set_service_env({address.connector(), std::make_shared<NoWaitClock>()});
  bridge::set_ui_locale("");

  desktop::Runtime runtime(2, 4);
  auto app = std::make_shared<FakeApp>(runtime);
  core::app_handle().set(app);

  std::ifstream in(std::string(std::getenv("TINKERLY_SOURCE_DIR")) + "/platform/automation/demo-world.json");
  auto sim = *plat::sim::SimDesktop::from_world(Json::parse(in));
  auto port = session::install_session_port({.platform = sim,
                                             .clock = std::make_shared<QuickClock>(),
                                             .pool = [&runtime]() -> asio::thread_pool& {
                                               return runtime.blocking_pool();
                                             }});

  service.script("fix", {{{"ui", {{"op", "open"}, {"app", "settings"}, {"page", "network-wifi"}}}},
                         {{"ui", {{"op", "read"}}}},
                         {{"ui", {{"op", "nope"}}}},
                         {{"result", {{"fixed", true}}}}});
  core::CommandBodies bodies;
  bridge::register_bridge_commands(bodies);
  core::CommandArgs args(Json{{"params", {{"conversation_id", "c1"}}}}, {{"onProgress", nullptr}});
  auto answer = asio::co_spawn(runtime.io(), std::get<core::TaskBody>(bodies.at("run"))(args, {app, "main"}),
                               asio::use_future)
                    .get();
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, (Json{{"fixed", true}}));

  auto log = service.requests();
  ASSERT_FALSE(log.empty());
  const auto& results = log.back().ui_results;
  ASSERT_EQ(results.size(), 3u);
  Json open = Json::parse(results[0])["ui_result"];
  EXPECT_EQ(open["ok"], true) << open;
  EXPECT_EQ(open["app"], "settings");
  EXPECT_TRUE(open["outline"].get<std::string>().starts_with("window \"Settings\"")) << open;
  EXPECT_EQ(Json::parse(results[1])["ui_result"], (Json{{"ok", true}, {"outline", "no change"}}));
  EXPECT_EQ(results[2], R"({"ui_result":{"error":"bad_request","message":"Unknown op \"nope\": open, read or act.","ok":false}})");

  // The run ended the session: the banner went, and the next op starts from nothing.
  ASSERT_EQ(app->created().size(), 1u);
  EXPECT_FALSE(app->banner_shown());
  std::promise<Json> reply;
  port->run_op({{"op", "read"}}, [&reply](Json r) { reply.set_value(std::move(r)); });
  EXPECT_EQ(reply.get_future().get().value("error", ""), "not_open");
  EXPECT_EQ(port->end_session().overlay_shown, false);

  // The demo's Bluetooth repair with Esc held down once the open has answered: the watch takes control during
  // the pause after the open, the read is refused, and the service ends the run as stopped without switching
  // Bluetooth on.
  std::ifstream script_file(std::string(std::getenv("TINKERLY_SOURCE_DIR")) + "/tools/standin-service/bluetooth-fix.json");
  Json script = Json::parse(script_file);
  // The watch's clock is virtual and moves with every sleep, the open's own polls included, so Esc goes down
  // only once the open's answer has reached the service; the watch then takes control at its next poll,
  // well inside the pause before the read (3 s here, the demo's 600 ms being tight on a loaded machine).
  for (auto& turn : script["fix"])
    for (auto& step : turn["steps"])
      if (step.contains("sleep_ms")) step["sleep_ms"] = 3000;
  service.clear_scripts();
  service.load_script(script);
  const std::size_t earlier_requests = service.requests().size();
  std::thread press_escape([&] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
      auto log = service.requests();
      if (log.size() > earlier_requests && !log.back().ui_results.empty()) {
        sim->edit([](plat::sim::Model& m) { m.escape = true; });
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  core::CommandArgs bluetooth(Json{{"params", {{"category", "bluetooth"}}}}, {{"onProgress", nullptr}});
  auto stopped = asio::co_spawn(runtime.io(), std::get<core::TaskBody>(bodies.at("run"))(bluetooth, {app, "main"}),
                                asio::use_future)
                     .get();
  press_escape.join();
  ASSERT_TRUE(stopped) << stopped.error();
  EXPECT_EQ(stopped->value("stopped", false), true) << *stopped;
  EXPECT_EQ(stopped->value("status", ""), "failed") << *stopped;
  EXPECT_EQ(stopped->value("category", ""), "bluetooth") << *stopped;
  const auto bluetooth_results = service.requests().back().ui_results;
  ASSERT_EQ(bluetooth_results.size(), 2u);
  EXPECT_EQ(Json::parse(bluetooth_results[1])["ui_result"].value("error", ""), "user_took_control");
  EXPECT_EQ(service.dump()["state"]["history"][0], *stopped);

  bridge::install_a11y_port(nullptr);
  runtime.stop();
  service.stop();
}

// The stand-in's own chat answer says what it is, and never hands the question back as a finding.
TEST(StandIn, ChatAnswerSaysItLookedIntoNothing) {
  standin::State state;
  auto steps = standin::canned_steps(state, "fix", {{"category", "freeform"}, {"text", "My printer prints nothing"}});
  ASSERT_FALSE(steps.empty());
  const Json& result = steps.back()["result"];
  EXPECT_EQ(result["status"], "failed");
  EXPECT_EQ(result["summary"], "This is the stand-in for the Tinkerly service. It looked into nothing on this computer and has no answer.");
}

}  // namespace
}  // namespace tinkerly::testing
