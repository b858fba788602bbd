// A repair through the bridge and the stand-in service whose `ui` lines reach the real driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/bridge/a11y_port.hpp"
#include "app/bridge/clock.hpp"
#include "app/bridge/commands.hpp"
#include "app/bridge/locale.hpp"
#include "app/bridge/service_call.hpp"
#include "app/core/app_handle_holder.hpp"
#include "app/session/session_port.hpp"
#include "platform/automation/sim_desktop.hpp"
#include "platform/pipe/pipe.hpp"
#include "tests/session/fakes.hpp"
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
  char tmpl[] = "/tmp/session-bridge-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  standin::Service service(dir / "tinkerly.sock");
  ASSERT_TRUE(service.start());
  bridge::set_service_env({platform::pipe::unix_connector(), std::make_shared<NoWaitClock>()});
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

  bridge::install_a11y_port(nullptr);
  runtime.stop();
  service.stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tinkerly::testing
