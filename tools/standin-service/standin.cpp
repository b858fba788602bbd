#include "tools/standin-service/standin.hpp"

#include <algorithm>
#include <cstdio>
#include <set>

#include "tools/standin-service/canned.hpp"
#include "tools/standin-service/standin_system.hpp"

namespace tinkerly::standin {
namespace {

constexpr std::size_t max_request_bytes = 64u << 20;

// A client's connection: its stream, the bytes read past the last line, and one writer at a time (events for
// subscribers come from other threads).
struct Conn {
    explicit Conn(std::unique_ptr<Connection> s) : stream(std::move(s)) {}
    std::unique_ptr<Connection> stream;
    std::mutex write_mutex;
    std::string pending;

    bool write(const std::string& bytes) {
        std::lock_guard lock(write_mutex);
        return stream->write_all(bytes);
    }
    // A line without its LF, or nullopt at end of stream.
    std::optional<std::string> read_line() {
        for (;;) {
            auto lf = pending.find('\n');
            if (lf != std::string::npos) {
                std::string line = pending.substr(0, lf);
                pending.erase(0, lf + 1);
                return line;
            }
            if (pending.size() > max_request_bytes) return std::nullopt;
            char buf[8192];
            const std::size_t n = stream->read_some(buf, sizeof buf);
            if (n == 0) {
                if (pending.empty()) return std::nullopt;
                return std::exchange(pending, {});
            }
            pending.append(buf, n);
        }
    }
    // Reads until the client closes.
    void wait_close() {
        char buf[4096];
        while (stream->read_some(buf, sizeof buf) > 0) {
        }
    }
    void finish() {
        std::lock_guard lock(write_mutex);
        stream->finish();
    }
    void shut() { stream->shut(); }
};

std::string b64_decode(const std::string& in) {
    static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // bits is the number of bits held beyond one full byte, so -8 means none. For "TQ==", T (19)
    // gives bits -2 and Q (16) gives val 1232 and bits 4, so 1232 >> 4 = 77, "M", is written. The
    // padding is not in the alphabet and is skipped.
    int val = 0, bits = -8;
    for (char c : in) {
        auto pos = chars.find(c);
        if (pos == std::string::npos) continue;
        val = (val << 6) + static_cast<int>(pos);
        bits += 6;
        if (bits >= 0) {
            out.push_back(static_cast<char>((val >> bits) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

// Objects match by subset at each depth, everything else by equality: {"a":{"b":1}} matches
// {"a":{"b":1,"c":2}}, but {"a":[1]} does not match {"a":[1,2]}. A nested null accepts any value,
// though its key must be present.
bool subset_match(const Json& when, const Json& params) {
    if (when.is_null()) return true;
    if (!when.is_object()) return when == params;
    if (!params.is_object()) return false;
    for (auto& [k, v] : when.items()) {
        auto it = params.find(k);
        if (it == params.end() || !subset_match(v, *it)) return false;
    }
    return true;
}

// The compact dump escapes newlines inside strings, so the only LF is the terminator. The replace
// handler substitutes invalid UTF-8 where the default would throw.
std::string line_of(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

}  // namespace

struct Service::Impl {
    std::filesystem::path path;
    std::unique_ptr<Listener> listener;
    std::thread acceptor;
    // Guards the shared containers, state and running. It is released before socket writes,
    // blocking reads and sleeps, so one slow client cannot stall the others.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::shared_ptr<Conn>> connections;
    std::vector<std::thread> workers;
    std::set<std::shared_ptr<Conn>> subscribers;
    std::map<std::string, std::deque<Turn>> scripts;
    // Only ever appended to, also across stop and start, so an index from add_log stays valid
    // where a reference would not survive growth.
    std::vector<LoggedRequest> log;
    std::vector<std::chrono::steady_clock::time_point> accepts;
    std::size_t finished = 0;
    int next_connection = 0;
    State state;
    bool running = false;

    void accept_loop() {
        while (auto stream = listener->accept()) {
            auto conn = std::make_shared<Conn>(std::move(stream));
            std::lock_guard lock(mutex);
            if (!running) return;
            connections.push_back(conn);
            accepts.push_back(std::chrono::steady_clock::now());
            int number = ++next_connection;
            workers.emplace_back([this, conn, number] { serve(conn, number); });
        }
    }

    std::size_t add_log(LoggedRequest entry) {
        std::lock_guard lock(mutex);
        log.push_back(std::move(entry));
        changed.notify_all();
        return log.size() - 1;
    }
    template <class Fn>
    void edit_log(std::size_t at, Fn fn) {
        std::lock_guard lock(mutex);
        fn(log[at]);
        changed.notify_all();
    }

    std::optional<Turn> take_turn(const std::string& method, const Json& params) {
        std::lock_guard lock(mutex);
        auto it = scripts.find(method);
        if (it == scripts.end()) return std::nullopt;
        auto& turns = it->second;
        for (auto t = turns.begin(); t != turns.end(); ++t) {
            if (!subset_match(t->when, params)) continue;
            Turn turn = *t;
            // A turn is used up only if a later one also matches these params. With turns A and B
            // that both accept anything, the first call gets A and removes it, and B then answers
            // each later call. The copy above is needed because erase invalidates t.
            bool last_of_kind = std::none_of(std::next(t), turns.end(),
                                             [&](const Turn& o) { return subset_match(o.when, params); });
            if (!last_of_kind) turns.erase(t);
            return turn;
        }
        return std::nullopt;
    }

    void broadcast(const Json& event) { broadcast_line(line_of(event)); }
    void broadcast_line(const std::string& line) {
        std::vector<std::shared_ptr<Conn>> targets;
        {
            std::lock_guard lock(mutex);
            targets.assign(subscribers.begin(), subscribers.end());
        }
        for (auto& c : targets) c->write(line);
    }

    void serve(std::shared_ptr<Conn> conn, int number) {
        LoggedRequest entry;
        entry.connection = number;
        entry.accepted = std::chrono::steady_clock::now();
        auto raw = conn->read_line();
        if (!raw) {
            conn->finish();
            return;
        }
        entry.raw = *raw;
        try {
            entry.request = Json::parse(*raw);
        } catch (const Json::exception& e) {
            entry.violations.push_back(std::string("not JSON: ") + e.what());
        }
        if (!entry.request.is_null()) entry.violations = check_request(entry.raw, entry.request);
        std::string method = entry.request.is_object() && entry.request.value("method", Json()).is_string()
                                 ? entry.request["method"].get<std::string>()
                                 : std::string();
        Json params = entry.request.is_object() ? entry.request.value("params", Json()) : Json();
        std::size_t at = add_log(std::move(entry));

        if (method == "subscribe") {
            {
                std::lock_guard lock(mutex);
                subscribers.insert(conn);
            }
            conn->wait_close();
            conn->finish();
            std::lock_guard lock(mutex);
            subscribers.erase(conn);
            ++finished;
            changed.notify_all();
            return;
        }

        std::vector<Json> steps;
        if (auto turn = take_turn(method, params)) {
            steps = turn->steps;
        } else {
            std::lock_guard lock(mutex);
            steps = canned_steps(state, method, params);
        }
        bool final_sent = run_steps(*conn, at, steps, params);
        if (!final_sent) edit_log(at, [](LoggedRequest& e) { e.client_closed_early = true; });
        conn->finish();
        std::lock_guard lock(mutex);
        ++finished;
        changed.notify_all();
    }

    // False when the exchange ended without a final line reaching the client.
    bool run_steps(Conn& conn, std::size_t at, const std::vector<Json>& steps, const Json& params) {
        for (const auto& step : steps) {
            if (!step.is_object()) continue;
            if (step.contains("sleep_ms")) {
                std::this_thread::sleep_for(std::chrono::milliseconds(step["sleep_ms"].get<int>()));
            } else if (step.contains("event")) {
                broadcast(step["event"]);
            } else if (step.contains("raw")) {
                std::string bytes = step["raw"].get<std::string>();
                if (step.value("lf", true)) bytes += "\n";
                if (!conn.write(bytes)) return false;
            } else if (step.contains("raw_b64")) {
                if (!conn.write(b64_decode(step["raw_b64"].get<std::string>()))) return false;
            } else if (step.contains("close")) {
                return false;
            } else if (step.contains("hang")) {
                conn.wait_close();
                return false;
            } else if (step.contains("ui")) {
                if (!conn.write(line_of(Json{{"ui", step["ui"]}}))) return false;
                auto answer = conn.read_line();
                if (!answer) return false;
                bool took_control = false;
                edit_log(at, [&](LoggedRequest& e) {
                    e.ui_results.push_back(*answer);
                    try {
                        auto v = Json::parse(*answer);
                        if (!v.is_object() || v.size() != 1 || !v.contains("ui_result") || line_of(v) != *answer + "\n")
                            e.violations.push_back("bad ui_result line: " + *answer);
                        const Json& reply = v.is_object() ? v.value("ui_result", Json()) : Json();
                        took_control = reply.is_object() && reply.value("error", Json()) == "user_took_control";
                    } catch (const Json::exception&) {
                        e.violations.push_back("ui_result is not JSON: " + *answer);
                    }
                });
                if (took_control) {
                    Json stopped;
                    {
                        std::lock_guard lock(mutex);
                        stopped = took_control_result(state, params);
                    }
                    return conn.write(line_of(Json{{"result", stopped}}));
                }
            } else if (step.contains("progress")) {
                if (!conn.write(line_of(Json{{"progress", step["progress"]}}))) return false;
            } else if (step.contains("result") || step.contains("error")) {
                Json line = step.contains("result") ? Json{{"result", step["result"]}} : Json{{"error", step["error"]}};
                // A client that already left cannot see the final line.
                return conn.write(line_of(line));
            }
        }
        return false;
    }
};

Service::Service(std::filesystem::path address) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(address);
}

Service::~Service() { stop(); }

bool Service::start() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->running) return true;
    auto listener = listen_at(impl_->path);
    if (!listener) {
        std::fprintf(stderr, "standin: cannot listen on %s: %s\n", impl_->path.string().c_str(), listener.error().c_str());
        return false;
    }
    impl_->listener = std::move(*listener);
    impl_->running = true;
    impl_->acceptor = std::thread([this] { impl_->accept_loop(); });
    return true;
}

void Service::stop() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->running) return;
        impl_->running = false;
        impl_->listener->close();
        for (auto& c : impl_->connections) c->shut();
    }
    if (impl_->acceptor.joinable()) impl_->acceptor.join();
    {
        std::lock_guard lock(impl_->mutex);
        workers = std::move(impl_->workers);
        impl_->workers.clear();
    }
    for (auto& w : workers) w.join();
    std::lock_guard lock(impl_->mutex);
    impl_->connections.clear();
    impl_->subscribers.clear();
    impl_->listener.reset();
}

// Turns are tried in the order they were added, so a specific when must come before a catch-all to
// be chosen first.
void Service::script(const std::string& method, std::vector<Json> steps, Json when) {
    std::lock_guard lock(impl_->mutex);
    impl_->scripts[method].push_back(Turn{std::move(steps), std::move(when)});
}

// Adds to the turns already present rather than replacing them, and skips entries of the wrong
// shape.
void Service::load_script(const Json& script) {
    if (!script.is_object()) return;
    for (auto& [method, turns] : script.items()) {
        if (!turns.is_array()) continue;
        for (auto& turn : turns) {
            if (turn.is_array()) {
                // The parameter named script hides the method, hence the explicit this.
                this->script(method, turn.get<std::vector<Json>>());
            } else if (turn.is_object() && turn.contains("steps")) {
                this->script(method, turn["steps"].get<std::vector<Json>>(), turn.value("when", Json()));
            }
        }
    }
}

void Service::clear_scripts() {
    std::lock_guard lock(impl_->mutex);
    impl_->scripts.clear();
}

// Takes no lock because broadcast locks the mutex itself. The writes happen on the caller's
// thread.
void Service::push_event(const Json& event) { impl_->broadcast(event); }

void Service::push_raw_event(const std::string& text) { impl_->broadcast_line(text + "\n"); }

void Service::drop_subscribers() {
    std::lock_guard lock(impl_->mutex);
    for (auto& c : impl_->subscribers) c->shut();
}

std::size_t Service::subscriber_count() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->subscribers.size();
}

std::vector<LoggedRequest> Service::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->log;
}

bool Service::wait_for(const std::string& method, std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    // Counts over the whole log, so n is a total and not an increase since the call. True means
    // the requests were logged; their answers may still be under way. On timeout the condition is
    // checked a last time.
    return impl_->changed.wait_for(lock, timeout, [&] {
        std::size_t count = 0;
        for (auto& e : impl_->log) {
            if (e.request.is_object() && e.request.value("method", Json()) == method) ++count;
        }
        return count >= n;
    });
}

std::vector<std::chrono::steady_clock::time_point> Service::accept_times() const {
    // Includes connections that closed without sending a line, so there can be more times than
    // logged requests.
    std::lock_guard lock(impl_->mutex);
    return impl_->accepts;
}

std::vector<std::string> Service::forgotten() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.forgotten;
}

Json Service::dump() const {
    // One lock covers both log and state, so the two parts describe the same moment.
    std::lock_guard lock(impl_->mutex);
    Json requests = Json::array();
    for (auto& e : impl_->log) {
        requests.push_back(Json{{"connection", e.connection}, {"raw", e.raw}, {"violations", e.violations},
                                {"ui_results", e.ui_results}, {"client_closed_early", e.client_closed_early}});
    }
    return Json{{"requests", requests}, {"state", state_json(impl_->state)}};
}

}  // namespace tinkerly::standin
