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

// The default answer to a chat question.
inline constexpr const char* chat_answer =
    "This is the stand-in for the Tinkerly service. It looked into nothing on this computer and has no answer.";
inline constexpr const char* took_control_summary = "You took back control, so Tinkerly stopped.";

// The end of a run whose app answered user_took_control: a service operates no app again in that task and
// ends the run as stopped. Recorded in the history.
Json took_control_result(State& state, const Json& params);

}  // namespace tinkerly::standin
