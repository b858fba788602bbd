// The op dispatcher as a hostile service meets it: each input line is one op request (as the `ui` member
// of a reply line), run in order in one session on the simulated desktop of the demo world, in virtual
// time. Every reply must be an object with a boolean "ok" and must turn into a ui_result line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "a11y/backend/backend.hpp"
#include "a11y/driver/dispatch.hpp"
#include "platform/automation/sim_desktop.hpp"
#include "platform/base/json_read.hpp"

namespace {

using namespace tinkerly;

// Waits pass at once: the driver's settle, window and read waits would otherwise take real seconds.
struct VirtualClock final : a11y::Clock {
    time_point now() override { return at; }
    void sleep_for(std::chrono::milliseconds duration) override { at += duration; }
    time_point at{};
};

const Json& demo_world() {
    static const Json world = [] {
        std::ifstream in(TINKERLY_DEMO_WORLD);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto parsed = parse_json(text);
        if (!parsed) std::abort();
        return *parsed;
    }();
    return world;
}

constexpr int kMaxOpsPerInput = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sim = plat::sim::SimDesktop::from_world(demo_world());
    if (!sim) std::abort();
    a11y::Driver driver(a11y::win_backend_new(*sim), std::make_shared<VirtualClock>());
    driver.settle_wait = driver.read_wait = std::chrono::milliseconds(1);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (int ops = 0; ops < kMaxOpsPerInput && !input.empty(); ++ops) {
        auto end = input.find('\n');
        auto line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        auto request = parse_json(line);
        if (!request) continue;
        Json reply = a11y::dispatch_op(driver, *request);
        auto ok = reply.find("ok");
        if (!reply.is_object() || ok == reply.end() || !ok->is_boolean()) std::abort();
        Json line_out = Json::object();
        line_out["ui_result"] = std::move(reply);
        if (to_json_text(line_out).empty()) std::abort();
    }
    return 0;
}
