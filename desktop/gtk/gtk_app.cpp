// The framework's window backend on GTK 3 + WebKitGTK 4.1: windows with their web views, the custom scheme
// that serves the embedded assets, script evaluation and the GLib main loop. Only widget, signal and loop calls
// live here; every decision is the shared page host's (desktop/page_host.cpp).
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libnotify/notify.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>

#include "desktop/app.hpp"
#include "desktop/gtk/gobject_ptr.hpp"
#include "desktop/page_host.hpp"
#include "platform/folders/folders.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::desktop {
namespace {

constexpr const char* kMessageHandler = "tinkerly";
// The page names the Windows fonts (Segoe UI and its variable faces) before its own Inter (ui/src/app.css).
// None of them is on this system, so its text is drawn in Inter either way; naming Inter first spares the web
// process a fontconfig match and alias check for each missing name at every size and weight, about 30 ms of
// its first layout.
constexpr const char* kFontStyle =
    ":root { --font-text: \"Inter Variable\", sans-serif !important;"
    " --font-display: \"Inter Variable\", sans-serif !important; }";
// The product is the Windows application; the page picks its Windows layout from this.
constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/605.1.15 (KHTML, like Gecko) Tinkerly/0.9.0";

// Dark if GTK's dark preference is set or the theme's name holds "dark" in any case, as in
// "Adwaita-dark"; without settings or a name the answer is light.
bool prefers_dark() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return false;
    gboolean dark = FALSE;
    gchar* name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &name, nullptr);
    GCharPtr owned(name);
    if (dark) return true;
    if (!name) return false;
    GCharPtr lowered(g_ascii_strdown(name, -1));
    return std::string_view(lowered.get()).find("dark") != std::string_view::npos;
}

}  // namespace

class GtkApp final : public PageHost {
public:
    GtkApp(AppConfig config, CommandHandler handler, Hooks hooks, SingleInstance instance, std::vector<std::string> args)
        : PageHost(std::move(config), std::move(handler), std::move(hooks), std::move(instance), std::move(args)) {}

    std::expected<void, std::string> start();

    void serve_request(WebKitURISchemeRequest* request);

protected:
    std::expected<std::unique_ptr<Window>, std::string> create_native_window(const NativeWindowSpec& spec) override;
    void evaluate(Window& window, const std::string& script, DeliveryBackend::Done done) override;
    void wake_main_loop() override;
    void run_main_loop() override { gtk_main(); }
    void quit_main_loop() override { gtk_main_quit(); }
    std::expected<void, std::string> notify(const std::string& title, const std::string& body) override;
    void reveal_folder(const std::filesystem::path& folder,
                       std::function<void(std::expected<void, std::string>)> done) override;

private:
    GObjectPtr<WebKitWebContext> context_;
    bool notifications_ready_ = false;
};

// ---------------------------------------------------------------------------------------------------------
// One window with its web view.

class GtkPageWindow final : public Window {
public:
    GtkPageWindow(std::string label, GtkWidget* window, WebKitWebView* view)
        : label_(std::move(label)), window_(GTK_WINDOW(window)), view_(view) {}
    ~GtkPageWindow() override = default;

    std::string label() const override { return label_; }
    void show() override {
        // Also maps a window that something outside GTK has unmapped while GTK still counts it as shown.
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(window_));
        if (gtk_widget_get_visible(GTK_WIDGET(window_)) && w && !gdk_window_is_visible(w)) {
            gdk_window_show(w);
        } else {
            gtk_widget_show_all(GTK_WIDGET(window_));
        }
    }
    void hide() override { gtk_widget_hide(GTK_WIDGET(window_)); }
    void close() override { gtk_widget_destroy(GTK_WIDGET(window_)); }
    void unminimize() override { gtk_window_deiconify(window_); }
    void set_focus() override { gtk_window_present_with_time(window_, GDK_CURRENT_TIME); }
    bool is_visible() const override { return gtk_widget_get_visible(GTK_WIDGET(window_)); }
    bool is_focused() const override { return gtk_window_is_active(window_); }
    bool is_minimized() const override {
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(window_));
        return w && (gdk_window_get_state(w) & GDK_WINDOW_STATE_ICONIFIED);
    }
    void request_user_attention() override { gtk_window_set_urgency_hint(window_, TRUE); }
    void set_always_on_top(bool on) override { gtk_window_set_keep_above(window_, on); }
    void set_opaque_background(Colour c) override {
        GdkRGBA colour{c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1.0};
        webkit_web_view_set_background_color(view_, &colour);
        gtk_widget_set_app_paintable(GTK_WIDGET(window_), FALSE);
        gtk_widget_queue_draw(GTK_WIDGET(window_));
    }
    int scale() const { return gtk_widget_get_scale_factor(GTK_WIDGET(window_)); }
    std::expected<PhysicalSize, std::string> inner_size() const override {
        int w = 0, h = 0;
        gtk_window_get_size(window_, &w, &h);
        return PhysicalSize{std::int64_t(w) * scale(), std::int64_t(h) * scale()};
    }
    std::expected<PhysicalSize, std::string> outer_size() const override {
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(window_));
        if (!w) return std::unexpected(std::string("window is not realized"));
        GdkRectangle frame{};
        gdk_window_get_frame_extents(w, &frame);
        return PhysicalSize{std::int64_t(frame.width) * scale(), std::int64_t(frame.height) * scale()};
    }
    std::expected<void, std::string> set_inner_size(PhysicalSize size) override {
        if (size.width <= 0 || size.height <= 0) return std::unexpected(std::string("invalid window size"));
        gtk_window_resize(window_, int(size.width / scale()), int(size.height / scale()));
        return {};
    }
    std::expected<void, std::string> set_outer_position(PhysicalPosition p) override {
        gtk_window_move(window_, int(p.x / scale()), int(p.y / scale()));
        return {};
    }
    std::optional<Monitor> current_monitor() const override {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(window_));
        GdkMonitor* monitor = w ? gdk_display_get_monitor_at_window(display, w) : gdk_display_get_primary_monitor(display);
        if (!monitor) monitor = gdk_display_get_monitor(display, 0);
        if (!monitor) return std::nullopt;
        GdkRectangle area{};
        gdk_monitor_get_workarea(monitor, &area);
        const int s = gdk_monitor_get_scale_factor(monitor);
        return Monitor{{std::int64_t(area.x) * s, std::int64_t(area.y) * s},
                       {std::int64_t(area.width) * s, std::int64_t(area.height) * s}, double(s)};
    }
    Theme theme() const override { return prefers_dark() ? Theme::dark : Theme::light; }
    void start_dragging() override {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
        GdkSeat* seat = gdk_display_get_default_seat(display);
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer) return;
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
    }
    bool apply_mica() override { return false; }
    bool apply_acrylic() override { return false; }
    void toggle_maximize() override {
        if (gtk_window_is_maximized(window_)) gtk_window_unmaximize(window_);
        else gtk_window_maximize(window_);
    }
    std::string title() const override {
        const char* title = gtk_window_get_title(window_);
        return title ? title : "";
    }
    // GTK's theme is the whole application's.
    void set_theme(Theme theme) override {
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", theme == Theme::dark, nullptr);
    }

    WebKitWebView* view() const { return view_; }
    GtkWindow* gtk_window() const { return window_; }

private:
    std::string label_;
    GtkWindow* window_;  // owned by GTK until destroyed
    WebKitWebView* view_;
};

namespace {

// ---------------------------------------------------------------------------------------------------------
// GTK and WebKit callbacks.

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    static_cast<GtkApp*>(data)->serve_request(request);
}

// One per window, shared by its signal handlers: add_window allocates it and on_destroy deletes
// it. The window pointer is good for that long, since the map holds the object until on_destroy
// calls window_destroyed.
struct WindowBinding {
    GtkApp* app;
    GtkPageWindow* window;
    // The page's message handler; the content manager may outlive the window, so it is cut on destroy.
    WebKitUserContentManager* content = nullptr;
    gulong message_handler = 0;
};

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* binding = static_cast<WindowBinding*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    GCharPtr text(jsc_value_to_string(value));
    const char* uri = webkit_web_view_get_uri(binding->window->view());
    binding->app->on_page_message(binding->window->label(), uri ? uri : "", text.get());
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto* binding = static_cast<WindowBinding*>(data);
    WindowEvent event{WindowEventKind::close_requested};
    binding->app->window_event(*binding->window, event);
    return event.close_prevented ? TRUE : FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
    auto* binding = static_cast<WindowBinding*>(data);
    gtk_window_set_urgency_hint(binding->window->gtk_window(), FALSE);
    WindowEvent event{WindowEventKind::focused};
    binding->app->window_event(*binding->window, event);
    return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* binding = static_cast<WindowBinding*>(data);
    WindowEvent event{WindowEventKind::destroyed};
    binding->app->window_event(*binding->window, event);
    GtkApp* app = binding->app;
    std::string label = binding->window->label();
    if (binding->message_handler) g_signal_handler_disconnect(binding->content, binding->message_handler);
    delete binding;
    app->window_destroyed(label);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    if (static_cast<GtkApp*>(data)->allow_navigation(uri ? uri : "", new_window)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Has to run before the window is realized, because the visual is fixed from then on. A screen
// without an alpha channel has no RGBA visual, and the window then keeps its ordinary one.
void make_transparent(GtkWidget* window, WebKitWebView* view) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
}

// Connected to the realize signal because the input shape belongs to the GdkWindow, which does not
// exist earlier. With an empty region the pointer hits whatever lies below.
void make_click_through(GtkWidget* widget, gpointer) {
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window) return;
    cairo_region_t* empty = cairo_region_create();
    gdk_window_input_shape_combine_region(window, empty, 0, 0);
    cairo_region_destroy(empty);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

std::expected<void, std::string> GtkApp::start() {
    auto data_dir = platform::app_data_dir();
    std::string base = data_dir ? data_dir->string() : std::string();
    GObjectPtr<WebKitWebsiteDataManager> manager(
        base.empty() ? webkit_website_data_manager_new(nullptr)
                     : webkit_website_data_manager_new("base-data-directory", (base + "/webview").c_str(),
                                                       "base-cache-directory", (base + "/webview-cache").c_str(),
                                                       nullptr));
    // The page stays resident all day and mostly hidden: its web process gives back what it holds beyond the
    // page's own working set (caches, freed heap) whenever it is above a small footprint, checked every
    // 10 s, and collects its garbage and drops compiled code once it has grown well past it. It is never
    // killed for its size.
    std::unique_ptr<WebKitMemoryPressureSettings, decltype(&webkit_memory_pressure_settings_free)> pressure(
        webkit_memory_pressure_settings_new(), webkit_memory_pressure_settings_free);
    webkit_memory_pressure_settings_set_memory_limit(pressure.get(), 100);  // MB
    webkit_memory_pressure_settings_set_conservative_threshold(pressure.get(), 0.2);
    webkit_memory_pressure_settings_set_strict_threshold(pressure.get(), 0.5);
    webkit_memory_pressure_settings_set_kill_threshold(pressure.get(), 0);
    webkit_memory_pressure_settings_set_poll_interval(pressure.get(), 10);
    context_.reset(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(),
                                                   "memory-pressure-settings", pressure.get(), nullptr)));
    webkit_web_context_register_uri_scheme(context_.get(), kPageScheme, on_scheme_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);

    if (auto started = PageHost::start(); !started) return started;

    if (auto listener = instance().waitable()) {
        g_unix_fd_add(
            *listener, G_IO_IN,
            [](gint, GIOCondition, gpointer data) -> gboolean {
                static_cast<GtkApp*>(data)->second_start();
                return G_SOURCE_CONTINUE;
            },
            this);
    }
    // A logout, kill or Ctrl-C quits the way the tray's Quit does, exit hooks and all. Each source goes after
    // its first signal, so a second one while quitting takes the default action and ends the process at once.
    for (int stop_signal : {SIGTERM, SIGINT}) {
        g_unix_signal_add(
            stop_signal,
            [](gpointer data) -> gboolean {
                static_cast<GtkApp*>(data)->request_exit(0);
                return G_SOURCE_REMOVE;
            },
            this);
    }
    return {};
}

std::expected<std::unique_ptr<Window>, std::string> GtkApp::create_native_window(const NativeWindowSpec& spec) {
    const WindowOptions& options = spec.options;
    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    if (spec.with_ipc) {
        WebKitUserStyleSheet* fonts = webkit_user_style_sheet_new(kFontStyle, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        webkit_user_content_manager_add_style_sheet(content.get(), fonts);
        webkit_user_style_sheet_unref(fonts);
    }
    if (!spec.script.empty()) {
        WebKitUserScript* user_script =
            webkit_user_script_new(spec.script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content.get(), user_script);
        webkit_user_script_unref(user_script);
    }
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                              "user-content-manager", content.get(), nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_user_agent(settings, kUserAgent);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Our pages are small and mostly still: painting them on the processor saves the web process a GL
    // context with its composited layers and tiles, about half of its memory (the page stays resident all day).
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Page console output on standard output, for diagnosing the page in tests and on the command line.
    if (std::getenv("TINKERLY_WEB_CONSOLE")) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), int(options.size.width), int(options.size.height));
    if (options.position) gtk_window_move(GTK_WINDOW(window), int(options.position->x), int(options.position->y));
    gtk_window_set_decorated(GTK_WINDOW(window), options.decorations);
    if (!options.focusable) {
        gtk_window_set_accept_focus(GTK_WINDOW(window), FALSE);
        gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);
    }
    if (options.always_on_top) gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    if (options.skip_taskbar) {
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
        gtk_window_set_skip_pager_hint(GTK_WINDOW(window), TRUE);
    }
    if (options.transparent) make_transparent(window, view);
    if (options.click_through) g_signal_connect(window, "realize", G_CALLBACK(make_click_through), nullptr);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    auto page_window = std::make_unique<GtkPageWindow>(options.label, window, view);
    auto* binding = new WindowBinding{this, page_window.get()};  // freed in on_destroy
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), binding);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), binding);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), binding);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    if (spec.with_ipc) {
        webkit_user_content_manager_register_script_message_handler(content.get(), kMessageHandler);
        binding->content = content.get();
        binding->message_handler = g_signal_connect(content.get(), "script-message-received::tinkerly",
                                                    G_CALLBACK(on_script_message), binding);
    }
    webkit_web_view_load_uri(view, spec.uri.c_str());
    if (spec.main) {
        GdkGeometry hints{};
        hints.min_width = spec.min_width;
        hints.min_height = spec.min_height;
        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
        // Realized but not yet mapped: the setup hook places the window and chooses its background before the
        // first frame, so it never appears in the wrong place or as a black (transparent) rectangle.
        gtk_widget_realize(window);
    }
    return page_window;
}

void GtkApp::wake_main_loop() {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            static_cast<GtkApp*>(data)->drain_main_queue();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void GtkApp::evaluate(Window& window, const std::string& script, DeliveryBackend::Done done) {
    auto* pending = new DeliveryBackend::Done(std::move(done));  // freed in the callback
    webkit_web_view_evaluate_javascript(
        static_cast<GtkPageWindow&>(window).view(), script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<DeliveryBackend::Done> done(static_cast<DeliveryBackend::Done*>(data));
            GError* raw_error = nullptr;
            GObjectPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw_error));
            GErrorPtr error(raw_error);
            (*done)(value ? std::nullopt
                          : std::optional<std::string>(error ? error->message : "the script did not run"));
        },
        pending);
}

void GtkApp::serve_request(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto answer = serve_asset(uri ? uri : "", path ? path : "/");
    if (!answer) {
        GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, answer.error().c_str()));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    auto* body = new std::string(std::move(answer->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), gint64(body->size())));
    webkit_uri_scheme_response_set_content_type(response.get(), answer->mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer->headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

std::expected<void, std::string> GtkApp::notify(const std::string& title, const std::string& body) {
    if (!notifications_ready_) notifications_ready_ = notify_init(config().product_name.c_str());
    GObjectPtr<NotifyNotification> note(notify_notification_new(title.c_str(), body.c_str(), nullptr));
    GError* raw_error = nullptr;
    if (!notifications_ready_ || !notify_notification_show(note.get(), &raw_error)) {
        GErrorPtr error(raw_error);
        return std::unexpected(std::string(error ? error->message : "notifications are not available"));
    }
    return {};
}

// xdg-open tells that it found no way to show a folder only by its exit status, so the answer waits for it
// (on the event loop, never blocking it) and the page can say that the folder could not be shown.
void GtkApp::reveal_folder(const std::filesystem::path& folder,
                           std::function<void(std::expected<void, std::string>)> done) {
    GError* raw_error = nullptr;
    GObjectPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE)));
    for (const auto& name : platform::names_set_for_this_process())
        g_subprocess_launcher_unsetenv(launcher.get(), name.c_str());
    GObjectPtr<GSubprocess> opener(
        g_subprocess_launcher_spawn(launcher.get(), &raw_error, "/usr/bin/xdg-open", folder.c_str(), nullptr));
    if (!opener) {
        GErrorPtr error(raw_error);
        done(std::unexpected(std::string(error ? error->message : "the file manager could not be started")));
        return;
    }
    using Done = std::function<void(std::expected<void, std::string>)>;
    g_subprocess_wait_check_async(
        opener.get(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Done> done(static_cast<Done*>(data));
            GError* raw = nullptr;
            bool shown = g_subprocess_wait_check_finish(G_SUBPROCESS(source), result, &raw);
            GErrorPtr error(raw);
            if (shown) (*done)({});
            else (*done)(std::unexpected(std::string(error ? error->message : "the folder could not be shown")));
        },
        new Done(std::move(done)));  // freed in the callback
}

// ---------------------------------------------------------------------------------------------------------

// The web views paint on the processor, so neither GDK nor WebKit's DMA-BUF renderer is let load and probe the
// OpenGL driver, which took a fifth of the start-up and some megabytes. A value the user set is kept, and the
// programs we start get the environment without ours.
// The page's scripts run in JavaScriptCore's interpreter alone: they answer a click or a message and are idle
// otherwise, and the compilers' code and profiles cost the web process about 7 MiB all day while the start-up
// is no slower (the web process reads the setting from the environment it inherits).
void prepare_process() {
    platform::set_for_this_process("GDK_GL", "disable");
    platform::set_for_this_process("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
    platform::set_for_this_process("JSC_useJIT", "false");
}

std::expected<std::shared_ptr<PageHost>, std::string> build_app(AppConfig config, CommandHandler handler, Hooks hooks,
                                                                SingleInstance instance, std::vector<std::string> args) {
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("cannot open the display"));
    auto app = std::make_shared<GtkApp>(std::move(config), std::move(handler), std::move(hooks), std::move(instance),
                                        std::move(args));
    if (auto started = app->start(); !started) return std::unexpected(started.error());
    return app;
}

int run_app(PageHost& app) { return app.run(); }

}  // namespace tinkerly::desktop
