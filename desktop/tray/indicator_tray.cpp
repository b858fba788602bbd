// The tray as an app indicator (a StatusNotifierItem, libayatana-appindicator), for desktops whose tray shows
// only those. Such a host opens the menu on a left click and tells the application nothing of the click
// itself, so the menu item named as the click stands for it (and is also the middle-click target). The host
// loads the image from a file: each image goes to a new file in the user's runtime folder, since hosts cache
// images by name, and the previous one is removed.
#include "desktop/tray/indicator_tray.hpp"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "desktop/tray/gtk_images.hpp"

namespace tinkerly::desktop {
namespace {

constexpr const char* kItemIdKey = "tinkerly-item-id";

class IndicatorTrayIcon final : public TrayIcon {
public:
    explicit IndicatorTrayIcon(const TrayIconOptions& options, std::filesystem::path folder)
        : id_(options.id),
          click_item_id_(options.click_item_id),
          on_menu_(options.on_menu),
          on_icon_(options.on_icon),
          folder_(std::move(folder)),
          indicator_(app_indicator_new(("tinkerly-" + options.id).c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS)) {}
    ~IndicatorTrayIcon() override {
        if (menu_) g_signal_handlers_disconnect_by_data(menu_.get(), this);
        app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    IndicatorTrayIcon(const IndicatorTrayIcon&) = delete;
    IndicatorTrayIcon& operator=(const IndicatorTrayIcon&) = delete;

    std::expected<void, std::string> init(const TrayIconOptions& options) {
        if (!indicator_) return std::unexpected(std::string("the tray indicator could not be created"));
        if (auto r = set_image(options.image); !r) return r;
        if (auto r = set_menu(options.menu); !r) return r;
        if (auto r = set_tooltip(options.tooltip); !r) return r;
        app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
        return {};
    }

    std::string id() const override { return id_; }

    std::expected<void, std::string> set_image(const RgbaImage& image) override {
        auto pixbuf = to_pixbuf(image);
        if (!pixbuf) return std::unexpected(pixbuf.error());
        const std::filesystem::path file = folder_ / ("icon-" + std::to_string(++images_) + ".png");
        GError* error = nullptr;
        if (!gdk_pixbuf_save(pixbuf->get(), file.c_str(), "png", &error, nullptr)) {
            std::string text = error ? error->message : "unknown error";
            g_clear_error(&error);
            return std::unexpected("the tray image could not be written: " + text);
        }
        app_indicator_set_icon_full(indicator_.get(), file.c_str(), "Tinkerly");
        std::error_code ignored;
        if (!shown_.empty()) std::filesystem::remove(shown_, ignored);
        shown_ = file;
        return {};
    }

    std::expected<void, std::string> set_menu(const TrayMenu& menu) override {
        GtkWidget* widget = gtk_menu_new();
        if (!widget) return std::unexpected(std::string("the tray menu could not be created"));
        GObjectPtr<GtkWidget> owned(GTK_WIDGET(g_object_ref_sink(widget)));
        GtkWidget* click_item = nullptr;
        for (const TrayMenuItem& item : menu.items) {
            GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
            if (!entry) return std::unexpected(std::string("the tray menu item could not be created"));
            g_object_set_data_full(G_OBJECT(entry), kItemIdKey, g_strdup(item.id.c_str()), g_free);
            g_signal_connect(entry, "activate", G_CALLBACK(&IndicatorTrayIcon::on_item), this);
            gtk_menu_shell_append(GTK_MENU_SHELL(owned.get()), entry);
            gtk_widget_show(entry);
            if (item.id == click_item_id_) click_item = entry;
        }
        // The indicator keeps no reference to its middle-click target: let go of the old one while it exists.
        app_indicator_set_secondary_activate_target(indicator_.get(), nullptr);
        app_indicator_set_menu(indicator_.get(), GTK_MENU(owned.get()));
        app_indicator_set_secondary_activate_target(indicator_.get(), click_item);
        if (menu_) g_signal_handlers_disconnect_by_data(menu_.get(), this);
        menu_ = std::move(owned);
        return {};
    }

    // An indicator has no tooltip; hosts show its title where a tray icon would show the tooltip.
    std::expected<void, std::string> set_tooltip(const std::string& tooltip) override {
        app_indicator_set_title(indicator_.get(), tooltip.c_str());
        return {};
    }

private:
    static void on_item(GtkMenuItem* item, gpointer self) {
        auto* icon = static_cast<IndicatorTrayIcon*>(self);
        const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
        if (!id) return;
        if (!icon->click_item_id_.empty() && icon->click_item_id_ == id) {
            if (icon->on_icon_) icon->on_icon_(TrayIconEvent{TrayEventKind::button_up, MouseButton::left});
        } else if (icon->on_menu_) {
            icon->on_menu_(id);
        }
    }

    std::string id_;
    std::string click_item_id_;
    std::function<void(const std::string&)> on_menu_;
    std::function<void(const TrayIconEvent&)> on_icon_;
    std::filesystem::path folder_;
    GObjectPtr<AppIndicator> indicator_;
    GObjectPtr<GtkWidget> menu_;
    std::filesystem::path shown_;
    unsigned images_ = 0;
};

// Whether the desktop announced a session bus: its address in the environment, or the user's bus socket in the
// runtime folder (where GLib looks before it would start a bus of its own).
bool session_bus_announced() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const std::string socket = std::string(g_get_user_runtime_dir()) + "/bus";
    GStatBuf info;
    return g_stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == getuid();
}

}  // namespace

bool indicator_host_present() {
    // Without an announced bus GLib would start one for the asking (dbus-launch, a process start on the main
    // thread at every icon built), and a bus started that way is new and empty: no host can be on it.
    if (!session_bus_announced()) return false;
    GError* error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    g_clear_error(&error);
    if (!bus) return false;
    GVariant* reply = g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
    g_clear_error(&error);
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

std::expected<std::unique_ptr<TrayIcon>, std::string> build_indicator_icon(const TrayIconOptions& options) {
    // One folder per user: only one copy of the application runs, and the icon lives until the process ends,
    // so what is found there was left by an earlier run.
    const std::filesystem::path folder =
        std::filesystem::path(g_get_user_runtime_dir()) / ("com.tinkerly.app.tray-" + options.id);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        return std::unexpected(std::string("the tray image folder could not be made"));
    }
    auto icon = std::make_unique<IndicatorTrayIcon>(options, folder);
    if (auto r = icon->init(options); !r) return std::unexpected(r.error());
    return icon;
}

}  // namespace tinkerly::desktop
