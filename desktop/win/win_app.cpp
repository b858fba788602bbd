// The framework's window backend on Win32: the page host over Win32 windows and the main thread's message
// loop. Window, loop and shell calls only; every decision is the shared page host's (desktop/page_host.cpp).
// The web view (WebView2) is not built yet, so a window shows no page and a script never runs.
// The runtime's Asio must see the Winsock headers before <windows.h> does.
#include "desktop/app.hpp"
#include "desktop/page_host.hpp"
#include <windows.h>
#include <shellapi.h>

#include "desktop/win/win_loop.hpp"
#include "desktop/win/win_window.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::desktop {
namespace {

class Win32App final : public PageHost {
public:
    Win32App(AppConfig config, CommandHandler handler, Hooks hooks, SingleInstance instance,
             std::vector<std::string> args)
        : PageHost(std::move(config), std::move(handler), std::move(hooks), std::move(instance), std::move(args)) {}

    std::expected<void, std::string> start() {
        auto loop = Win32Loop::create([this] { drain_main_queue(); });
        if (!loop) return std::unexpected(loop.error());
        loop_ = std::move(*loop);
        return PageHost::start();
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
    std::expected<void, std::string> notify(const std::string&, const std::string&) override {
        return std::unexpected(std::string("notifications are not available"));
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

int run_app(PageHost& app) { return app.run(); }

}  // namespace tinkerly::desktop
