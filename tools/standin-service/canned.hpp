#pragma once
// The stand-in's default answers and its request checks.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tinkerly::standin {

using Json = nlohmann::json;

struct State {
    Json account = nullptr;
    Json flagged = Json::array();
    Json prefs = Json{{"auto_brightness", false}, {"dismissed", Json::array()}, {"share_chats", false},
                      {"warn_bluetooth", true}};
    Json history = Json::array();
    Json watch = nullptr;
    std::vector<std::string> forgotten;
    std::vector<std::string> conversations;
    std::vector<Json> telemetry;
    std::vector<Json> link_reports;
    std::vector<std::string> closed_links;
    bool first_scan_done = false;
    int phone_calls = 0;
    int poll_calls = 0;
    int reports_sent = 0;
    int run_counter = 0;
    State();
};

// Problems found in a request line: not compact or not sorted, unknown method, params of the wrong shape.
std::vector<std::string> check_request(const std::string& raw, const Json& request);

// The steps that answer `method` with `params` (and the state changes that go with it).
std::vector<Json> canned_steps(State& state, const std::string& method, const Json& params);

Json state_json(const State& state);

}  // namespace tinkerly::standin
