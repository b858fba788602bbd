#include "tools/standin-service/canned.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

namespace tinkerly::standin {
namespace {

// A leading `?` marks a key that may be left out: recover_search accepts folder but doesn't demand
// it. check_request reports a method without an entry as unknown, so a new branch in canned_steps
// needs one here too. The map is static because check_request compares iterators from two separate
// calls, which must come from the same object.
const std::map<std::string, std::vector<std::string>>& expected_keys() {
    // Keys every request of the method must carry (beside `locale`); `*` marks methods whose params are free.
    static const std::map<std::string, std::vector<std::string>> keys = {
        {"fix", {"*"}},
        {"link_report", {"*"}},
        {"rollback", {"language", "run_id", "ui"}},
        {"forget", {"conversation_id"}},
        {"subscribe", {}},
        {"status", {}},
        {"first_scan", {}},
        {"report", {}},
        {"dismiss", {"category", "root_cause"}},
        {"undismiss", {"category", "root_cause"}},
        {"watch_stop", {}},
        {"phone_check", {}},
        {"recover_points", {"folder"}},
        {"recover_search", {"query", "?folder"}},
        {"recover_preview", {"id"}},
        {"recover_restore", {"id"}},
        {"recover_missing", {"folder", "source", "when"}},
        {"sign_in", {"lang"}},
        {"sign_in_poll", {"flow"}},
        {"sign_out", {}},
        {"delete_account", {}},
        {"prefs", {"?set"}},
        {"telemetry", {"action", "conversation_id", "label"}},
        {"report_problem", {"comment", "conversation_id", "messages", "run_ids", "send"}},
    };
    return keys;
}

// UTC time cut to whole seconds, such as 2024-05-01T09:05:07Z. Two calls within one second give
// the same text, which is why run ids add a counter to it.
std::string now_stamp() {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    // Cutting to the start of the day gives the calendar date; what remains of `now` after
    // subtracting it is the time of day.
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buf;
}

// Each call uses up a run number, so ids stay distinct within one State even in the same second:
// ...07Z-1, then ...07Z-2. The run isn't stored here; a caller that wants it in the history
// inserts it.
Json run_result(State& s, const std::string& category, const std::string& status, const std::string& summary) {
    return Json{{"run_id", now_stamp() + "-" + std::to_string(++s.run_counter)},
                {"category", category},
                {"status", status},
                {"summary", summary},
                {"root_cause", nullptr},
                {"findings", Json::array()},
                {"actions", Json::array()},
                {"needs_user", nullptr},
                {"steps_for_user", Json::array()}};
}

std::vector<Json> result(Json v) { return {Json{{"result", std::move(v)}}}; }
std::vector<Json> error(Json v) { return {Json{{"error", std::move(v)}}}; }

// Returns the value whatever its type, or null when params is no object or lacks the key. Callers
// that need text must still test is_string. The contains test has to come first, because indexing
// a const Json requires the key to exist.
Json str(const Json& params, const char* key) {
    return params.is_object() && params.contains(key) ? params[key] : Json();
}

// The category selects the outcome, and the result follows the progress steps. A printer request,
// for example, gives progress 10, progress 60 and a needs_user result; sending it again with an
// `answer` gives a new run with status fixed.
std::vector<Json> fix(State& s, const Json& params) {
    std::vector<Json> steps = {Json{{"progress", {{"pct", 10}, {"step", "Checking"}}}},
                               Json{{"progress", {{"pct", 60}, {"step", "Working"}}}}};
    std::string category = str(params, "category").is_string() ? str(params, "category").get<std::string>() : "";
    // Appended on each request, so a conversation with several fixes appears several times.
    if (auto c = str(params, "conversation_id"); c.is_string()) s.conversations.push_back(c.get<std::string>());
    Json r;
    // Tested before the category; otherwise an answer to the printer or audio question would only
    // bring up the same question again.
    if (params.is_object() && params.contains("answer")) {
        r = run_result(s, category, "fixed", "Done.");
    } else if (category == "printer") {
        r = run_result(s, category, "needs_user", "Which printer should be the default?");
        r["needs_user"] = {{"kind", "choose_printer"}, {"options", {"Office", "Home"}}, {"prompt", "Pick one."}};
    } else if (category == "audio") {
        r = run_result(s, category, "needs_user", "May I switch the output?");
        r["needs_user"] = {{"kind", "confirm_action"}, {"prompt", "Switch the speakers?"}};
    } else if (category == "internet") {
        // Goes in before the result is appended below, so the app is asked to read its interface
        // while the run is still open.
        steps.push_back(Json{{"ui", {{"op", "read"}}}});
        r = run_result(s, category, "fixed", "The connection works again.");
        r["actions"] = {{{"fix", "ui"}, {"status", "applied"}, {"summary", "Turned Wi-Fi back on."}},
                        {{"fix", "flush_dns"}, {"journal_id", "j1"}, {"status", "applied"}, {"summary", "Flushed DNS."}}};
        r["findings"] = {{{"evidence", {{"down_mbps", 80}, {"latency_ms", 20}}},
                          {"id", "speed.result"},
                          {"layer", "upstream"},
                          {"ok", true},
                          {"summary", "The line is fast."}}};
    } else if (category == "freeform") {
        // Nothing here understands a question: say so, rather than pass the question back as a finding.
        r = run_result(s, category, "failed", chat_answer);
    } else {
        r = run_result(s, category, "healthy", "Everything looks fine.");
    }
    // Newest first: report returns the history in this order.
    s.history.insert(s.history.begin(), r);
    steps.push_back(Json{{"result", r}});
    return steps;
}

// Adds a copy of the run under a new id, with its applied actions marked rolled_back, and leaves
// the original entry unchanged. An absent run_id becomes null and matches no run. The refusal is
// sent as a result holding an error text, not as an error step.
std::vector<Json> rollback(State& s, const Json& params) {
    auto id = str(params, "run_id");
    for (auto& r : s.history) {
        if (r.value("run_id", Json()) != id) continue;
        // A real copy, not a reference: inserting at the front of the history moves its elements,
        // so `r` must not be used after that. The loop is left right away for the same reason.
        Json copy = r;
        copy["run_id"] = now_stamp() + "-" + std::to_string(++s.run_counter);
        for (auto& a : copy["actions"]) {
            if (a.value("status", "") == "applied") a["status"] = "rolled_back";
        }
        s.history.insert(s.history.begin(), copy);
        return result(copy);
    }
    return result(Json{{"error", "That run can't be undone."}});
}

// With `again` set, removes the matching entries from the dismissed list; the problem isn't
// flagged anew, and no match leaves prefs as they were. Otherwise it clears the first matching
// flagged problem and sends the cleared event ahead of the result. Dismissing bluetooth.off in a
// fresh State succeeds once; a second try gets the error.
std::vector<Json> dismiss(State& s, const Json& params, bool again) {
    auto category = str(params, "category"), root = str(params, "root_cause");
    if (again) {
        auto& d = s.prefs["dismissed"];
        d.erase(std::remove_if(d.begin(), d.end(),
                               [&](const Json& p) { return p["category"] == category && p["root_cause"] == root; }),
                d.end());
        return result(s.prefs);
    }
    for (auto it = s.flagged.begin(); it != s.flagged.end(); ++it) {
        if ((*it)["category"] != category || (*it)["root_cause"] != root) continue;
        // Copied before the erase, which invalidates `it`; the title is still needed below.
        Json problem = *it;
        s.flagged.erase(it);
        // Only a problem that may be deliberate is remembered as dismissed. Others, and
        // internet.down in any case, just leave the flagged list.
        if (problem.value("maybe_deliberate", false) && root != "internet.down") {
            s.prefs["dismissed"].push_back({{"category", category}, {"root_cause", root}, {"title", problem["title"]}});
        }
        return {Json{{"event", {{"category", category}, {"event", "cleared"}, {"root_cause", root}}}},
                Json{{"result", s.prefs}}};
    }
    return error("That problem is no longer showing.");
}

// The id must stay equal to the one recover_preview tests for, or a search result could not be
// previewed.
Json recover_item() {
    return Json{{"from", "C:\\Users\\u\\Documents"}, {"id", "item-1"},           {"kind", "file"},
                {"name", "x.docx"},                  {"size", 12345},            {"source", "recycle_bin"},
                {"when", "2024-05-01T10:00:00Z"}};
}

}  // namespace

// Returns the bare run, not a list of steps as canned_steps does, so the caller has to wrap it. A
// category that isn't text becomes empty.
Json took_control_result(State& s, const Json& params) {
    const Json category = str(params, "category");
    Json r = run_result(s, category.is_string() ? category.get<std::string>() : "", "failed", took_control_summary);
    r["stopped"] = true;
    s.history.insert(s.history.begin(), r);
    return r;
}

// A new State starts with one flagged problem, so status and dismiss have something to work on.
// Its maybe_deliberate flag makes dismiss record it in prefs.
State::State() {
    flagged.push_back({{"category", "bluetooth"},
                       {"maybe_deliberate", true},
                       {"root_cause", "bluetooth.off"},
                       {"summary", "Bluetooth is switched off."},
                       {"title", "Bluetooth is off"}});
}

// An empty list means the request passed. Faults are collected as far as possible; the function
// returns early where later checks would have nothing valid to work on.
std::vector<std::string> check_request(const std::string& raw, const Json& request) {
    std::vector<std::string> faults;
    // Json keeps object keys sorted and dump(-1) writes no whitespace, so only a line already in
    // that form comes back identical. {"b":1,"a":2} is written as {"a":2,"b":1} and reported. The
    // replace handler keeps dump from throwing on invalid UTF-8.
    if (request.dump(-1, ' ', false, Json::error_handler_t::replace) != raw) {
        faults.push_back("not compact JSON with sorted keys");
    }
    // value() below throws on anything but an object, so this has to return first.
    if (!request.is_object()) return {"request is not an object"};
    for (auto& [k, v] : request.items()) {
        if (k != "id" && k != "method" && k != "params") faults.push_back("unexpected key " + k);
    }
    auto method = request.value("method", Json());
    // The comma operator adds the fault and then returns the list in one statement.
    if (!method.is_string()) return faults.push_back("method is not a text"), faults;
    auto known = expected_keys().find(method.get<std::string>());
    if (known == expected_keys().end()) return faults.push_back("unknown method " + method.get<std::string>()), faults;
    // subscribe must carry id 0, the other methods id 1. A missing id reads as null and is
    // reported.
    unsigned want_id = method == "subscribe" ? 0 : 1;
    if (request.value("id", Json()) != Json(want_id)) faults.push_back("id is not " + std::to_string(want_id));
    const Json params = request.value("params", Json());
    // Free params skip the key checks below, but a fix with object params must still have ui set
    // to true.
    if (known->second == std::vector<std::string>{"*"}) {
        if (method == "fix" && params.is_object() && params.value("ui", Json()) != Json(true)) {
            faults.push_back("fix params without ui true");
        }
        return faults;
    }
    if (!params.is_object()) return faults.push_back("params is not an object"), faults;
    for (auto& [k, v] : params.items()) {
        // No table entry lists locale, so without this branch it would be reported as unexpected.
        if (k == "locale") {
            if (!v.is_string() || v.get<std::string>().empty()) faults.push_back("locale is not a text");
            continue;
        }
        auto& keys = known->second;
        if (std::find(keys.begin(), keys.end(), k) == keys.end() &&
            std::find(keys.begin(), keys.end(), "?" + k) == keys.end()) {
            faults.push_back("unexpected param " + k);
        }
    }
    for (auto& k : known->second) {
        if (k.starts_with("?")) continue;
        if (!params.contains(k)) faults.push_back("missing param " + k);
    }
    return faults;
}

// Callers must send the steps in the order returned and not stop at the result, since watch_stop
// puts an event after it.
std::vector<Json> canned_steps(State& s, const std::string& method, const Json& p) {
    if (method == "status") {
        Json categories = {"internet", "slow", "audio", "printer", "pointer", "bluetooth", "camera", "display",
                           "keyboard", "driver", "battery", "info", "hogs", "storage", "computer"};
        return result(Json{{"account", s.account}, {"assistant", "ready"}, {"categories", categories},
                           {"flagged", s.flagged}, {"online", true}, {"watch", s.watch}});
    }
    if (method == "first_scan") {
        // Only the first scan of a State reports a finding; later ones get an empty object.
        if (s.first_scan_done) return result(Json::object());
        s.first_scan_done = true;
        Json r = run_result(s, "first_scan", "needs_user", "One thing to look at.");
        r["status"] = "healthy";
        r["findings"] = {{{"evidence", {{"category", "bluetooth"}, {"maybe_deliberate", true}}},
                          {"id", "bluetooth.off"}, {"layer", "local"}, {"ok", false},
                          {"summary", "Bluetooth is switched off."}}};
        // Not inserted into the history, so report doesn't list this run and rollback can't find
        // it.
        return result(r);
    }
    if (method == "report") return result(s.history);
    if (method == "fix") return fix(s, p);
    if (method == "rollback") return rollback(s, p);
    if (method == "forget") {
        if (auto c = str(p, "conversation_id"); c.is_string()) s.forgotten.push_back(c.get<std::string>());
        return result(nullptr);
    }
    if (method == "dismiss" || method == "undismiss") return dismiss(s, p, method == "undismiss");
    if (method == "watch_stop") {
        s.watch = nullptr;
        return {Json{{"result", nullptr}},
                Json{{"event", {{"event", "watch_done"}, {"result", run_result(s, "internet", "healthy", "Stable.")}}}}};
    }
    if (method == "phone_check") {
        static const char* phases[] = {"none", "seen", "read"};
        Json r = run_result(s, "phone", "healthy", "Phone check.");
        // Successive calls give none, seen, read, and then read from there on; the cap at 2 keeps
        // the index inside the array.
        r["phone"] = phases[std::min(s.phone_calls++, 2)];
        return result(r);
    }
    if (method == "link_report") {
        // Stored before the closed check, so refused reports show up in state_json too.
        s.link_reports.push_back(p);
        auto id = str(p, "id");
        if (id.is_string() && std::find(s.closed_links.begin(), s.closed_links.end(), id.get<std::string>()) !=
                                  s.closed_links.end()) {
            return result(Json{{"error", "closed"}});
        }
        // done or failed closes the link: reports for one id with states done and then done again
        // get an empty object and then closed. The earlier return keeps an id from being listed
        // twice.
        if (auto state = str(p, "state"); id.is_string() && (state == "done" || state == "failed")) {
            s.closed_links.push_back(id.get<std::string>());
        }
        return result(Json::object());
    }
    if (method == "recover_points") {
        return result(Json{{"points", {{{"source", "file_history"}},
                                       {{"source", "restore_point"}, {"when", "2024-05-01T09:00:00Z"}}}}});
    }
    if (method == "recover_search") {
        // The query "none" is the way to get an empty result list; other queries find the one
        // item.
        Json results = str(p, "query") == "none" ? Json::array() : Json::array({recover_item()});
        return result(Json{{"disk", "hdd"}, {"drive", "C:"}, {"dropbox", false}, {"file_history", "off"},
                           {"google_drive", false}, {"onedrive", false}, {"onedrive_business", false},
                           {"results", results}, {"truncated", false}});
    }
    if (method == "recover_missing") return result(Json{{"results", {recover_item()}}, {"truncated", false}});
    if (method == "recover_preview") {
        if (str(p, "id") != "item-1") return error("That copy is gone.");
        return result(Json{{"kind", "text"}, {"text", "Quarterly figures"}});
    }
    // The result carries only the path and run id. The full run is in the history, so a rollback
    // with that id can mark its copy action rolled_back.
    if (method == "recover_restore") {
        Json r = run_result(s, "recover", "fixed", "Restored x.docx.");
        r["actions"] = {{{"fix", "recover_copy"}, {"journal_id", "r1"}, {"status", "applied"}, {"summary", "Copied."}}};
        s.history.insert(s.history.begin(), r);
        return {Json{{"progress", {{"step", "Finding"}}}}, Json{{"progress", {{"step", "Copying"}}}},
                Json{{"progress", {{"step", "Checking"}}}},
                Json{{"result", {{"path", "C:\\Users\\u\\Desktop\\Restored\\x.docx"}, {"run_id", r["run_id"]}}}}};
    }
    if (method == "sign_in") return result(Json{{"flow", "f1"}, {"url", "https://api.tinkerly.app/auth/device?flow=f1"}});
    if (method == "sign_in_poll") {
        if (str(p, "flow") != "f1") return result(Json{{"status", "expired"}});
        // The first two polls are pending and the third signs in. Polls with another flow return
        // above and don't count. Signing out doesn't reset the counter, so a later sign-in is done
        // at its first poll.
        if (++s.poll_calls < 3) return result(Json{{"status", "pending"}});
        s.account = {{"email", "user@example.com"}, {"limit", 50}, {"plan", "free"}, {"resets", "2030-01-01"},
                     {"used", 3}};
        return result(Json{{"status", "done"}});
    }
    if (method == "sign_out") {
        s.account = nullptr;
        return result(nullptr);
    }
    if (method == "delete_account") {
        s.account = nullptr;
        return result(Json::object());
    }
    if (method == "prefs") {
        if (p.is_object() && p.contains("set")) {
            if (!p["set"].is_object()) return error("set must be an object");
            for (auto& [k, v] : p["set"].items()) {
                // Other keys and non-boolean values are ignored without an error. This also keeps
                // `dismissed` an array, which dismiss relies on when it appends and erases.
                if (v.is_boolean() && (k == "auto_brightness" || k == "share_chats" || k == "warn_bluetooth")) {
                    s.prefs[k] = v;
                }
            }
        }
        return result(s.prefs);
    }
    if (method == "telemetry") {
        s.telemetry.push_back(p);
        return result(nullptr);
    }
    if (method == "report_problem") {
        // Without send set to true this is a preview: the params come back with system details
        // added, and nothing is counted.
        if (p.value("send", false) != true) {
            Json preview = p;
            preview["system"] = {{"os", "Windows 11"}, {"version", "0.9.0"}};
            return result(preview);
        }
        // Two reports are accepted per State; from the third on the answer is rate_limited.
        if (++s.reports_sent >= 3) return result(Json{{"error", "rate_limited"}});
        return result(Json::object());
    }
    return error("unknown method: " + method);
}

// A copied snapshot of what clients have sent and changed. The call counters, closed links and
// watch are left out.
Json state_json(const State& s) {
    return Json{{"account", s.account}, {"flagged", s.flagged}, {"prefs", s.prefs}, {"history", s.history},
                {"forgotten", s.forgotten}, {"conversations", s.conversations}, {"telemetry", s.telemetry},
                {"link_reports", s.link_reports}};
}

}  // namespace tinkerly::standin
