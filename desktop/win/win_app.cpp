// The framework's window backend on Win32: the page host over Win32 windows and the main thread's message
// loop. Window, loop and shell calls only; every decision is the shared page host's (desktop/page_host.cpp).
// The web view (WebView2) is not built yet, so a window shows no page and a script never runs; the page's
// first call, the tray icon, is made in its place (page_stand_in).
// The runtime's Asio must see the Winsock headers before <windows.h> does.
#include "desktop/app.hpp"
#include "desktop/page_host.hpp"
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "desktop/tray/win_tray.hpp"
#include "desktop/win/win_loop.hpp"
#include "desktop/win/win_window.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::desktop {
namespace {

// Answers of the stand-in's call go to standard error, as nothing else would hear them.
class LoggedResponder final : public Responder {
public:
    explicit LoggedResponder(std::string command) : command_(std::move(command)) {}
    void resolve(const Json&) override { log("done"); }
    void reject(const std::string& error) override { log("failed: " + error); }

private:
    void log(const std::string& outcome) {
        std::fprintf(stderr, "page stand-in: %s %s\n", command_.c_str(), outcome.c_str());
        std::fflush(stderr);
    }
    std::string command_;
};

class Win32App final : public PageHost {
public:
    Win32App(AppConfig config, CommandHandler handler, Hooks hooks, SingleInstance instance,
             std::vector<std::string> args)
        : PageHost(std::move(config), handler, std::move(hooks), std::move(instance), std::move(args)),
          handler_(std::move(handler)) {}

    std::expected<void, std::string> start() {
        auto loop = Win32Loop::create([this] { drain_main_queue(); });
        if (!loop) return std::unexpected(loop.error());
        loop_ = std::move(*loop);
        if (auto started = PageHost::start(); !started) return started;
        if (auto listener = instance().waitable()) loop_->watch(*listener, [this] { second_start(); });
        // After the setup hook, which start() queued first: where the page would make its first call.
        (void)post_to_main_thread([this] { page_stand_in(); });
        return {};
    }

protected:
    std::expected<std::unique_ptr<Window>, std::string> create_native_window(const NativeWindowSpec& spec) override {
        auto events = [this](Win32Window& w, WindowEvent& event) {
            window_event(w, event);
            if (event.kind == WindowEventKind::destroyed) window_destroyed(w.label());
        };
        auto window = Win32Window::create(spec.options, events, {spec.min_width, spec.min_height});
        if (!window) return std::unexpected(window.error());
        return std::unique_ptr<Window>(std::move(*window));
    }
    void evaluate(Window&, const std::string&, DeliveryBackend::Done done) override {
        done(std::string("the window has no web view"));
    }
    void wake_main_loop() override { loop_->wake(); }
    void run_main_loop() override { loop_->run(); }
    void quit_main_loop() override { loop_->quit(); }
    std::expected<void, std::string> notify(const std::string& title, const std::string& body) override {
        TrayIcon* icon = tray_host() ? tray_host()->tray_by_id("main") : nullptr;
        if (!icon) return std::unexpected(std::string("notifications need the tray icon, which is not shown yet"));
        return show_balloon(*icon, title, body);
    }
    void reveal_folder(const std::filesystem::path& folder,
                       std::function<void(std::expected<void, std::string>)> done) override {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOASYNC;
        info.lpVerb = L"open";
        info.lpFile = folder.c_str();
        info.nShow = SW_SHOWNORMAL;
        if (!ShellExecuteExW(&info)) return done(std::unexpected(platform::os_error_text(int(GetLastError()))));
        done({});
    }

private:
    // Without a web view the page never loads, so it never shows its tray icon: this makes the page's first
    // call with its English texts, so that the icon, its menu and Quit work.
    void page_stand_in() {
        if (!handler_) return;
        const std::string command = "set_tray";
        Json args = {{"state", "ok"},
                     {"tooltip", "Tinkerly: everything looks OK"},
                     {"labels", Json::array({"Open Tinkerly", "Fix internet", "Quit"})},
                     {"still", false}};
        auto responder = std::make_shared<LoggedResponder>(command);
        Invocation call{command, std::move(args), config().main_window.label, responder,
                        [](std::uint64_t) { return ChannelPtr(); }, shared_from_this()};
        if (!handler_(std::move(call))) responder->reject("Command " + command + " not found");
    }

    CommandHandler handler_;
    std::unique_ptr<Win32Loop> loop_;
};

}  // namespace

void prepare_process() {}

std::expected<std::shared_ptr<PageHost>, std::string> build_app(AppConfig config, CommandHandler handler, Hooks hooks,
                                                                SingleInstance instance, std::vector<std::string> args) {
    auto app = std::make_shared<Win32App>(std::move(config), std::move(handler), std::move(hooks), std::move(instance),
                                          std::move(args));
    if (auto started = app->start(); !started) return std::unexpected(started.error());
    return app;
}

int run_app(PageHost& app) {
    const int code = app.run();
    // The exit hooks have run by now; said for whoever watches the process end.
    std::fprintf(stderr, "exit: code %d\n", code);
    std::fflush(stderr);
    return code;
}

}  // namespace tinkerly::desktop
