#pragma once
// The framework's shared core, the base of every window backend: windows by label, the main-thread job queue,
// the page IPC (origin check, parsing, the plugin commands, answers and progress channels through
// PageDelivery), events, the asset server's answers, navigation, exit and restart. A backend implements only
// the primitives below (a native window with its web view, script evaluation, the event loop, notifications,
// showing a folder) and feeds its window-system callbacks into the public calls for backends.
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app_config.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/assets.hpp"
#include "desktop/hooks.hpp"
#include "desktop/page_delivery.hpp"
#include "desktop/runtime.hpp"
#include "desktop/single_instance.hpp"

namespace tinkerly::desktop {

struct IpcRequest;
class TrayHost;

// Everything a backend needs to build one window: the framework has decided the rest.
struct NativeWindowSpec {
    WindowOptions options;
    std::string script;  // runs in the page before its own scripts; may be empty
    std::string uri;     // the page to load
    bool with_ipc = false;
    bool main = false;  // the main window: left hidden (but ready) until the setup hook has run
    int min_width = 0;
    int min_height = 0;
};

class PageHost : public AppHandle, public std::enable_shared_from_this<PageHost> {
public:
    ~PageHost() override;

    // AppHandle
    std::expected<void, std::string> post_to_main_thread(std::function<void()> job) override;
    void emit(std::string_view event, const Json& payload) override;
    Window* window(std::string_view label) override;
    std::expected<Window*, std::string> create_window(const WindowOptions& options) override;
    std::expected<std::filesystem::path, std::string> app_data_dir() const override;
    Runtime& runtime() override { return runtime_; }
    void request_exit(int code) override;
    [[noreturn]] void restart() override;

    // Runs the event loop until exit, then refuses further jobs and runs the exit hook; answers the exit code.
    int run();

    // For the backend, on the main thread.
    void drain_main_queue();
    // A message from the page of window `label`, whose web view shows `page_uri` (empty when unknown).
    void on_page_message(const std::string& label, std::string_view page_uri, std::string_view text);
    std::expected<AssetResponse, std::string> serve_asset(std::string_view uri, std::string_view path) const;
    // Whether the web view may go to `uri`; hands an outside link to the opener itself.
    bool allow_navigation(std::string_view uri, bool new_window);
    void window_event(Window& window, WindowEvent& event);
    // The window has gone: forgotten now, deleted on a later turn (the call may come from inside its methods).
    void window_destroyed(const std::string& label);
    // The single-instance listener is readable: a later start hands its arguments over.
    void second_start();
    const AppConfig& config() const { return config_; }
    // The application's tray; a backend may show its notifications from the main icon. Main thread.
    void set_tray_host(std::shared_ptr<TrayHost> tray) { tray_ = std::move(tray); }

protected:
    PageHost(AppConfig config, CommandHandler handler, Hooks hooks, SingleInstance instance,
             std::vector<std::string> args);

    // Creates the main window and schedules the setup hook; the backend calls it once its own state is ready.
    std::expected<void, std::string> start();
    const SingleInstance& instance() const { return instance_; }
    TrayHost* tray_host() const { return tray_.get(); }

    // Main thread. Builds the window and its web view, loading spec.uri; shown later through Window::show().
    virtual std::expected<std::unique_ptr<Window>, std::string> create_native_window(const NativeWindowSpec& spec) = 0;
    // Main thread. Evaluates `script` in the window's page; `done` as DeliveryBackend describes.
    virtual void evaluate(Window& window, const std::string& script, DeliveryBackend::Done done) = 0;
    // Any thread, under the queue's lock: makes the loop call drain_main_queue() on a later turn.
    virtual void wake_main_loop() = 0;
    virtual void run_main_loop() = 0;
    // Main thread: makes run_main_loop() return.
    virtual void quit_main_loop() = 0;
    virtual std::expected<void, std::string> notify(const std::string& title, const std::string& body) = 0;
    // Main thread. Shows the folder in the file manager; `done` runs on the main thread once that is known.
    virtual void reveal_folder(const std::filesystem::path& folder,
                               std::function<void(std::expected<void, std::string>)> done) = 0;

private:
    std::expected<Window*, std::string> add_window(const WindowOptions& options, bool with_ipc, bool main);
    void evaluate_in(const std::string& label, std::string script, DeliveryBackend::Done done);
    void handle_plugin(Window& window, const IpcRequest& request);
    void answer(const std::string& label, std::uint64_t id, bool ok, const Json& value);

    AppConfig config_;
    CommandHandler handler_;
    Hooks hooks_;
    SingleInstance instance_;
    std::vector<std::string> args_;
    std::shared_ptr<TrayHost> tray_;
    std::string token_;
    Runtime runtime_;
    std::shared_ptr<PageDelivery> delivery_;
    std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
    std::mutex queue_mutex_;
    std::deque<std::function<void()>> queue_;
    bool drain_scheduled_ = false;
    bool accepting_ = true;
    int exit_code_ = 0;
    const bool trace_ipc_;
};

}  // namespace tinkerly::desktop
