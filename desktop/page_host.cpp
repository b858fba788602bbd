/*
 * Carries a page's call from raw text to an answer and runs main-thread jobs in turn.
 * on_page_message checks window, origin and token, then gives "plugin:" commands to handle_plugin
 * and the rest to the application's handler with a PageResponder, which also opens the call's
 * PageChannels. Answers and progress leave through delivery_, which comes back to the host for
 * evaluations and later turns. start() must succeed before messages arrive, since it makes token_,
 * delivery_ and the main window. windows_ has no lock and belongs to the main thread; queue_mutex_
 * guards the job queue, which any thread may fill.
 */
#include "desktop/page_host.hpp"

#include <sodium.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "desktop/ipc_protocol.hpp"
#include "desktop/opener.hpp"
#include "platform/folders/folders.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::desktop {
namespace {

// Needs sodium_init() to have succeeded, which start() sees to before its first use.
std::string random_token() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // Two hex digits a byte and the closing NUL: 16 bytes give 32 digits in a buffer of 33.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

bool from_our_origin(std::string_view uri) {
    return uri.size() > kPageOrigin.size() && uri.starts_with(kPageOrigin) && uri[kPageOrigin.size()] == '/';
}

// ---------------------------------------------------------------------------------------------------------
// The core's ends of a call: the answer slot and the call's progress channels.

class PageChannel final : public Channel {
public:
    // Holds the delivery weakly, so a service that keeps a channel for long does not keep the
    // delivery alive; once it has gone, send() drops the message.
    PageChannel(std::weak_ptr<PageDelivery> delivery, std::string label, std::uint64_t call, std::uint64_t id)
        : delivery_(std::move(delivery)), label_(std::move(label)), call_(call), id_(id) {}
    void send(const Json& message) override {
        auto delivery = delivery_.lock();
        if (!delivery) return;
        // Numbering and queueing under one lock keeps the page's order equal to the order of send().
        std::lock_guard lock(mutex_);
        delivery->send_channel(label_, call_, id_, next_, message);
        ++next_;
    }
    std::uint64_t id() const { return id_; }
    // The number of messages queued so far, which is also the index the next one will get.
    std::uint64_t sent() const {
        std::lock_guard lock(mutex_);
        return next_;
    }

private:
    std::weak_ptr<PageDelivery> delivery_;
    std::string label_;
    std::uint64_t call_;
    std::uint64_t id_;
    mutable std::mutex mutex_;
    std::uint64_t next_ = 0;
};

// Answers one call at most once and remembers the channels opened for it, so that the answer can
// tell the page how many messages to expect on each.
class PageResponder final : public Responder {
public:
    PageResponder(std::weak_ptr<PageDelivery> delivery, std::string label, std::uint64_t id)
        : delivery_(std::move(delivery)), label_(std::move(label)), id_(id) {}
    void resolve(const Json& value) override { finish(true, value); }
    void reject(const std::string& error) override { finish(false, Json(error)); }
    // The channel is registered before the caller gets it, so whatever is sent on it before the
    // answer is counted in finish().
    ChannelPtr open_channel(std::uint64_t channel_id) {
        auto channel = std::make_shared<PageChannel>(delivery_, label_, id_, channel_id);
        std::lock_guard lock(mutex_);
        channels_.push_back(channel);
        return channel;
    }

private:
    void finish(bool ok, const Json& value) {
        // The exchange lets one caller through even when two threads answer at once; later answers
        // are dropped without a word. on_page_message relies on this when it rejects a call whose
        // handler returned false.
        if (answered_.exchange(true)) return;
        std::map<std::uint64_t, std::uint64_t> counts;
        {
            std::lock_guard lock(mutex_);
            // Taken once, at the answer: a channel that has sent indexes 0, 1 and 2 is reported as
            // 3, and a message sent afterwards gets index 3, outside the count. Two channels
            // opened with the same id share one entry, the later one's.
            for (const auto& c : channels_) counts[c->id()] = c->sent();
        }
        auto delivery = delivery_.lock();
        if (!delivery) return;
        delivery->send_answer(label_, id_, ok, value, counts);
    }

    std::weak_ptr<PageDelivery> delivery_;
    std::string label_;
    std::uint64_t id_;
    std::atomic<bool> answered_ = false;
    std::mutex mutex_;
    std::vector<std::shared_ptr<PageChannel>> channels_;
};

}  // namespace

// The mere presence of TINKERLY_IPC_TRACE turns tracing on, even with an empty value. It is read
// once, here.
PageHost::PageHost(AppConfig config, CommandHandler handler, Hooks hooks, SingleInstance instance,
                   std::vector<std::string> args)
    : config_(std::move(config)),
      handler_(std::move(handler)),
      hooks_(std::move(hooks)),
      instance_(std::move(instance)),
      args_(std::move(args)),
      trace_ipc_(std::getenv("TINKERLY_IPC_TRACE") != nullptr) {}

PageHost::~PageHost() = default;

std::expected<void, std::string> PageHost::start() {
    // A negative result is the failure; 1 just means that libsodium was initialised before.
    if (sodium_init() < 0) return std::unexpected(std::string("random source unavailable"));
    // The token has to exist before add_window(), which writes it into the main page's script and
    // so lets parse_ipc_message compare it later.
    token_ = random_token();
    delivery_ = std::make_shared<PageDelivery>(DeliveryBackend{
        [this](const std::string& label, std::string script, DeliveryBackend::Done done) {
            evaluate_in(label, std::move(script), std::move(done));
        },
        [this](std::function<void()> job) { return post_to_main_thread(std::move(job)).has_value(); }});

    const auto& m = config_.main_window;
    WindowOptions options;
    options.label = m.label;
    options.page = m.page;
    options.title = m.title;
    options.size = {m.width, m.height};
    options.transparent = m.transparent;
    auto created = add_window(options, true, true);
    if (!created) return std::unexpected(created.error());

    // The setup hook and the ready event run once the loop turns; the main window is shown in between.
    (void)post_to_main_thread([this] {
        // Setup comes first so that it finds the main window built but still hidden.
        // shared_from_this() requires the host to be owned by a shared_ptr. The window is looked
        // up again afterwards, as the hook may have led to its removal.
        if (hooks_.setup) hooks_.setup(shared_from_this());
        if (auto* main = window(config_.main_window.label)) main->show();
        if (hooks_.run_event) hooks_.run_event(*this, RunEventKind::ready);
    });
    return {};
}

// Builds the window first and registers it only on success, so a failed creation leaves its label
// free. The returned pointer is borrowed: windows_ keeps ownership until window_destroyed().
std::expected<Window*, std::string> PageHost::add_window(const WindowOptions& options, bool with_ipc, bool main) {
    if (windows_.contains(options.label)) return std::unexpected("a window labelled " + options.label + " exists");
    // A window with IPC gets the bootstrap script in place of its own initialization_script; the
    // others get theirs unchanged and never see the token.
    NativeWindowSpec spec{options, with_ipc ? bootstrap_script(token_) : options.initialization_script, {}, with_ipc,
                          main};
    if (main) {
        spec.min_width = config_.main_window.min_width;
        spec.min_height = config_.main_window.min_height;
    }
    // The page's router owns the paths below "/", so its index is loaded as the root itself.
    spec.uri = std::string(kPageOrigin) + "/" + (options.page == "index.html" ? "" : options.page);
    auto native = create_native_window(spec);
    if (!native) return std::unexpected(native.error());
    auto* raw = native->get();
    windows_.emplace(options.label, std::move(*native));
    return raw;
}

void PageHost::window_destroyed(const std::string& label) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    // Released before the erase, because erasing an entry that still owned the window would delete
    // it on the spot. A second report for the same label finds nothing and returns.
    auto* doomed = it->second.release();
    windows_.erase(it);
    (void)post_to_main_thread([doomed] { delete doomed; });
}

void PageHost::window_event(Window& window, WindowEvent& event) {
    if (hooks_.window_event) hooks_.window_event(window, event);
}

void PageHost::second_start() {
    auto start = instance_.accept_second_start();
    if (!start) {
        std::fprintf(stderr, "single instance: %s\n", start.error().c_str());
    } else if (hooks_.second_instance) {
        hooks_.second_instance(*this, std::move(start->args), std::move(start->cwd));
    }
}

int PageHost::run() {
    run_main_loop();
    {
        // Refusing and clearing happen under one lock, so no job can slip in between and stay
        // queued with no loop to run it. The exit hook runs after this, so what it posts is
        // refused.
        std::lock_guard lock(queue_mutex_);
        accepting_ = false;
        queue_.clear();
    }
    if (hooks_.run_event) hooks_.run_event(*this, RunEventKind::exit);
    return exit_code_;
}

std::expected<void, std::string> PageHost::post_to_main_thread(std::function<void()> job) {
    std::lock_guard lock(queue_mutex_);
    if (!accepting_) return std::unexpected(std::string("the event loop has ended"));
    queue_.push_back(std::move(job));
    // One wake-up serves all the jobs queued until the next drain: three posts in a row wake the
    // loop once.
    if (!drain_scheduled_) {
        drain_scheduled_ = true;
        wake_main_loop();
    }
    return {};
}

void PageHost::drain_main_queue() {
    std::deque<std::function<void()>> jobs;
    {
        std::lock_guard lock(queue_mutex_);
        // The jobs are taken out under the lock but run without it, since a job may itself post
        // and the mutex is not recursive. As the flag is reset here, such a post wakes the loop
        // again and runs on a later turn instead of prolonging this one.
        jobs.swap(queue_);
        drain_scheduled_ = false;
    }
    for (auto& job : jobs) job();
}

void PageHost::evaluate_in(const std::string& label, std::string script, DeliveryBackend::Done done) {
    auto it = windows_.find(label);
    // Reported as success: a failure would make the delivery retry in halves and send rejections
    // to a page that no longer exists.
    if (it == windows_.end()) return done(std::nullopt);
    evaluate(*it->second, script, std::move(done));
}

// Only the main window's page has the IPC script, so events go there.
void PageHost::emit(std::string_view event, const Json& payload) {
    delivery_->send_event(config_.main_window.label, event, payload);
}

// Returns a borrowed pointer, or null for an unknown label. Look the window up again on a later
// turn rather than keep the pointer, as window_destroyed() leads to its deletion.
Window* PageHost::window(std::string_view label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

std::expected<Window*, std::string> PageHost::create_window(const WindowOptions& options) {
    auto created = add_window(options, false, false);
    if (!created) return std::unexpected(created.error());
    (*created)->show();
    return *created;
}

std::expected<std::filesystem::path, std::string> PageHost::app_data_dir() const { return platform::app_data_dir(); }

void PageHost::request_exit(int code) {
    // The hook runs before the loop is told to quit, so it can still use the windows and the
    // queue.
    auto posted = post_to_main_thread([this, code] {
        if (hooks_.run_event) hooks_.run_event(*this, RunEventKind::exit_requested);
        exit_code_ = code;
        quit_main_loop();
    });
    if (!posted) {
        // With the loop already over there is nobody to run the job, so the process ends here.
        // _Exit runs no destructors or atexit handlers, hence the explicit flush.
        std::fflush(nullptr);
        std::_Exit(code);
    }
}

void PageHost::restart() {
    // The new copy must find the lock free, or it would hand itself over to this dying one.
    instance_.release();
    // Drops the program name, which spawn_detached gets as the executable path: {"tinkerly",
    // "--x"} becomes {"--x"}. The empty case is tested so that begin() + 1 does not pass the end.
    std::vector<std::string> rest(args_.begin() + (args_.empty() ? 0 : 1), args_.end());
    if (auto self = platform::current_executable()) (void)platform::spawn_detached(*self, rest);
    std::fflush(nullptr);
    std::_Exit(0);
}

std::expected<AssetResponse, std::string> PageHost::serve_asset(std::string_view uri, std::string_view path) const {
    // Each response gets a fresh random value, not token_, which stays the same for the host's
    // lifetime.
    return asset_response(*config_.assets, config_.content_security_policy, uri, path, random_token());
}

bool PageHost::allow_navigation(std::string_view uri, bool new_window) {
    switch (navigation_verdict(uri, new_window)) {
        case NavigationVerdict::allow:
            return true;
        case NavigationVerdict::open_outside:
            // The web view stays where it is whether or not the opener succeeds; a failure is only
            // logged.
            if (auto opened = open_url(uri); !opened) std::fprintf(stderr, "opener: %s\n", opened.error().c_str());
            return false;
        case NavigationVerdict::deny:
            return false;
    }
    return false;
}

void PageHost::answer(const std::string& label, std::uint64_t id, bool ok, const Json& value) {
    // An id of 0 means that the message held no call id to answer, so there is no promise to
    // settle.
    if (id == 0) return;
    delivery_->send_answer(label, id, ok, value, {});
}

void PageHost::on_page_message(const std::string& label, std::string_view page_uri, std::string_view text) {
    // Calls are taken only from the main window's own page.
    Window* from = window(label);
    // Checked before parsing, and refused without an answer, so a foreign page learns nothing from
    // the attempt, not even whether its message was well formed.
    if (!from || label != config_.main_window.label || !from_our_origin(page_uri)) {
        std::fprintf(stderr, "ipc: call from %s refused\n",
                     page_uri.empty() ? "an unknown page" : std::string(page_uri).c_str());
        return;
    }
    auto request = parse_ipc_message(text, token_);
    if (!request) {
        std::fprintf(stderr, "ipc: refused message: %s\n", request.error().message.c_str());
        answer(label, request.error().id, false, Json(request.error().message));
        return;
    }
    if (trace_ipc_) std::fprintf(stderr, "ipc: %s\n", request->command.c_str());
    if (request->command.starts_with("plugin:")) {
        handle_plugin(*from, *request);
        return;
    }
    auto responder = std::make_shared<PageResponder>(delivery_, label, request->id);
    // The lambda shares the responder, so channels opened during the call are registered with the
    // object that will later count them, even if the handler moves the call to another thread.
    Invocation call{request->command, std::move(request->args), label, responder,
                    [responder](std::uint64_t id) { return responder->open_channel(id); }, shared_from_this()};
    // Copied first, because the handler takes the call by move and call.command may be empty
    // afterwards.
    const std::string name = call.command;
    if (!handler_ || !handler_(std::move(call))) responder->reject("Command " + name + " not found");
}

void PageHost::handle_plugin(Window& window, const IpcRequest& request) {
    const std::string& op = request.command;
    const Json& args = request.args;
    const std::string label = window.label();
    // A missing argument and one that is not a string both read as "", so each command below has
    // to cope with an empty text.
    auto text_arg = [&](const char* key) -> std::string {
        auto it = args.find(key);
        return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // These two capture by reference and are valid only until this method returns; a command that
    // finishes later has to copy what it needs, as reveal_item_in_dir does.
    auto ok = [&](const Json& value) { answer(label, request.id, true, value); };
    auto fail = [&](const std::string& error) { answer(label, request.id, false, Json(error)); };

    if (op == "plugin:log|csp_violation") {
        std::fprintf(stderr, "csp violation: %s blocked %s in %s\n", text_arg("directive").c_str(),
                     text_arg("blocked").c_str(), text_arg("source").c_str());
    } else if (op == "plugin:app|version") {
        ok(config_.version);
    } else if (op == "plugin:app|name") {
        ok(config_.product_name);
    } else if (op == "plugin:app|identifier") {
        ok(config_.identifier);
    } else if (op == "plugin:window|theme") {
        ok(window.theme() == Theme::dark ? "dark" : "light");
    } else if (op == "plugin:window|set_theme") {
        // Anything but "dark", a missing argument included, selects the light theme.
        window.set_theme(text_arg("theme") == "dark" ? Theme::dark : Theme::light);
        ok(nullptr);
    } else if (op == "plugin:window|start_dragging") {
        window.start_dragging();
        ok(nullptr);
    } else if (op == "plugin:window|toggle_maximize") {
        window.toggle_maximize();
        ok(nullptr);
    } else if (op == "plugin:window|is_focused") {
        ok(window.is_focused());
    } else if (op == "plugin:window|is_visible") {
        ok(window.is_visible());
    } else if (op == "plugin:window|is_minimized") {
        ok(window.is_minimized());
    } else if (op == "plugin:window|title") {
        ok(window.title());
    } else if (op == "plugin:window|inner_size") {
        auto size = window.inner_size();
        size ? ok(Json{{"width", size->width}, {"height", size->height}}) : fail(size.error());
    } else if (op == "plugin:event|emit") {
        // args is const, so indexing cannot add a missing key; contains() decides first and an
        // event without a payload carries null.
        auto payload = args.contains("payload") ? args["payload"] : Json(nullptr);
        emit(text_arg("event"), payload);
        ok(nullptr);
    } else if (op == "plugin:notification|is_permission_granted") {
        ok(true);
    } else if (op == "plugin:notification|request_permission") {
        ok("granted");
    } else if (op == "plugin:notification|notify") {
        auto shown = notify(text_arg("title"), text_arg("body"));
        shown ? ok(nullptr) : fail(shown.error());
    } else if (op == "plugin:opener|open_url") {
        auto opened = open_url(text_arg("url"));
        opened ? ok(nullptr) : fail(opened.error());
    } else if (op == "plugin:opener|reveal_item_in_dir") {
        auto folder = folder_to_reveal(text_arg("path"));
        if (!folder) return fail(folder.error());
        // The backend may call back long after this method has returned, so label and id are
        // copied and the host is held weakly: if it has gone by then, the answer is dropped.
        reveal_folder(*folder, [weak = weak_from_this(), label, id = request.id](std::expected<void, std::string> shown) {
            if (auto self = weak.lock()) self->answer(label, id, shown.has_value(), shown ? Json(nullptr) : Json(shown.error()));
        });
    } else {
        // Cuts off the 7 characters of "plugin:", so "plugin:fs|read_file" is rejected with
        // "fs|read_file not allowed".
        fail(op.substr(7) + " not allowed");
    }
}

}  // namespace tinkerly::desktop
