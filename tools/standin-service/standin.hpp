#pragma once
// A stand-in Tinkerly service on the service's pipe (a Unix socket on Linux, a named pipe on Windows): canned,
// stateful answers for every method the application sends, per-method scripts for tests, events pushed to
// subscribers, and a log of every request it received with the protocol faults it found in it.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace tinkerly::standin {

using Json = nlohmann::json;

struct LoggedRequest {
    int connection = 0;
    std::string raw;      // the request line without its LF
    Json request;         // parsed (null when it was not JSON)
    std::vector<std::string> violations;
    std::vector<std::string> ui_results;  // raw lines the client wrote after a ui step
    bool client_closed_early = false;     // the client went away before our final line
    std::chrono::steady_clock::time_point accepted;
};

// One scripted answer: a list of steps, used for the next call of its method whose params contain `when`.
struct Turn {
    std::vector<Json> steps;
    Json when;  // null: any params
};

class Service {
public:
    // `address`: the socket path on Linux, the pipe name on Windows.
    explicit Service(std::filesystem::path address);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    bool start();  // listens; false (with the reason on stderr) when it cannot
    void stop();   // closes everything; the address is free again

    // Steps: {"progress":V} {"ui":OP} {"result":V} {"error":V} {"raw":"TEXT","lf":bool} {"raw_b64":"..."}
    // {"sleep_ms":N} {"close":true} {"hang":true} {"event":V}. The last turn of a method repeats.
    void script(const std::string& method, std::vector<Json> steps, Json when = nullptr);
    void load_script(const Json& script);  // {"method":[turn, ...]} where a turn is [steps] or {"when","steps"}
    void clear_scripts();

    void push_event(const Json& event);
    void push_raw_event(const std::string& text);  // one line as it stands, LF added
    void drop_subscribers();
    std::size_t subscriber_count() const;

    std::vector<LoggedRequest> requests() const;
    // Waits until `n` requests of `method` were logged (and, when `finished`, fully handled).
    bool wait_for(const std::string& method, std::size_t n, std::chrono::milliseconds timeout) const;
    std::vector<std::chrono::steady_clock::time_point> accept_times() const;

    // State of the canned answers, for tests that look at it.
    std::vector<std::string> forgotten() const;
    Json dump() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tinkerly::standin
