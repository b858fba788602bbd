// Times service calls through a real Unix socket to the in-process stand-in service:
// - the round trip of one `status` call (connect, request line, canned answer, close);
// - 1,000 progress lines of one call delivered to a channel.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/bridge/service_call.hpp"
#include "desktop/channel.hpp"
#include "desktop/runtime.hpp"
#include "tools/standin-service/standin.hpp"

using namespace tinkerly;
using Clock = std::chrono::steady_clock;

namespace {

class CountingChannel : public desktop::Channel {
public:
    void send(const Json&) override { count.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<std::size_t> count{0};
};

bridge::CallOutcome call(desktop::Runtime& rt, const char* method, desktop::ChannelPtr channel) {
    return asio::co_spawn(rt.io(), bridge::call_service(method, Json::object(), std::move(channel)), asio::use_future)
        .get();
}

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    int calls = argc > 1 ? std::atoi(argv[1]) : 2000;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    char tmpl[] = "/tmp/bridge-bench-XXXXXX";
    std::filesystem::path dir = mkdtemp(tmpl);
    standin::Service service(dir / "tinkerly.sock");
    if (!service.start()) return 1;
    bridge::set_service_env({platform::pipe::service_connector((dir / "tinkerly.sock").string()), nullptr});
    desktop::Runtime runtime(4, 4);

    // Round trip of one status call.
    for (int i = 0; i < 50; ++i) (void)call(runtime, "status", nullptr);
    std::vector<double> each;
    each.reserve(static_cast<std::size_t>(calls));
    for (int i = 0; i < calls; ++i) {
        auto start = Clock::now();
        auto outcome = call(runtime, "status", nullptr);
        each.push_back(micros(Clock::now() - start));
        if (!outcome) {
            std::fprintf(stderr, "status failed: %s\n", outcome.error().c_str());
            return 1;
        }
    }
    double mean = 0;
    for (double e : each) mean += e;
    mean /= static_cast<double>(each.size());
    std::printf("status round trip (%d calls): mean %.1f us, median %.1f us, p99 %.1f us\n", calls, mean,
                percentile(each, 0.5), percentile(each, 0.99));

    // 1,000 progress lines into a channel, from the first byte of the call to its answer.
    // Once as the stand-in's separate writes (one system call per line), once as a single write, which
    // leaves the bridge's own reading, parsing and delivery.
    std::vector<Json> steps;
    std::string together;
    for (int i = 0; i < 1000; ++i) {
        Json line = {{"progress", {{"pct", i / 10}, {"step", "Checking the network"}}}};
        together += line.dump() + "\n";
        steps.push_back(std::move(line));
    }
    steps.push_back({{"result", nullptr}});
    service.script("recover_restore", steps);
    service.script("recover_missing", {{{"raw", together + R"({"result":null})"}}});
    for (const char* method : {"recover_restore", "recover_missing"}) {
        std::vector<double> rates;
        for (int r = 0; r < rounds; ++r) {
            auto channel = std::make_shared<CountingChannel>();
            auto start = Clock::now();
            auto outcome = call(runtime, method, channel);
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (!outcome || channel->count != 1000) {
                std::fprintf(stderr, "progress call failed or lost lines (%zu)\n", channel->count.load());
                return 1;
            }
            rates.push_back(1000.0 / seconds);
        }
        std::printf("progress lines, %s (%d calls of 1,000): median %.0f lines/s, slowest %.0f lines/s\n",
                    method == std::string("recover_restore") ? "one write per line" : "one write in all", rounds,
                    percentile(rates, 0.5), percentile(rates, 0.0));
    }

    runtime.stop();
    service.stop();
    std::filesystem::remove_all(dir);
    return 0;
}
