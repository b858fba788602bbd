// The tray on GTK 3 with GtkStatusIcon (an XEmbed tray icon): unlike an app indicator it reports left clicks
// and shows a tooltip. GtkStatusIcon is deprecated in GTK 3 but still the only GTK tray with both. On a desktop
// whose tray shows only app indicators the icon would never appear, so the host builds an indicator there.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <memory>

#include "desktop/tray/gtk_images.hpp"
#include "desktop/tray/indicator_tray.hpp"
#include "desktop/tray/tray.hpp"

namespace tinkerly::desktop {
namespace {

// Each menu entry carries its item's id under this key; set_menu stores it and on_item reads it
// back.
constexpr const char* kItemIdKey = "tinkerly-item-id";

// GDK counts 1 left, 2 middle, 3 right, while MouseButton lists right before middle, so a plain
// cast would swap the two.
MouseButton button_of(guint button) {
    switch (button) {
        case 1: return MouseButton::left;
        case 2: return MouseButton::middle;
        case 3: return MouseButton::right;
        default: return MouseButton::other;
    }
}

// A status icon whose GTK signals carry a raw pointer to this object, so it must stay at one
// address: it is neither copied nor moved.
class GtkTrayIcon final : public TrayIcon {
public:
    // Takes only the id, the flag and the handlers; image, menu and tooltip wait for init, which
    // can report a failure.
    explicit GtkTrayIcon(TrayIconOptions options)
        : id_(std::move(options.id)),
          menu_on_left_click_(options.menu_on_left_click),
          on_menu_(std::move(options.on_menu)),
          on_icon_(std::move(options.on_icon)),
          icon_(gtk_status_icon_new()) {
        g_signal_connect(icon_.get(), "button-press-event", G_CALLBACK(&GtkTrayIcon::on_press), this);
        g_signal_connect(icon_.get(), "button-release-event", G_CALLBACK(&GtkTrayIcon::on_release), this);
        g_signal_connect(icon_.get(), "popup-menu", G_CALLBACK(&GtkTrayIcon::on_popup), this);
        g_signal_connect(icon_.get(), "activate", G_CALLBACK(&GtkTrayIcon::on_activate), this);
    }
    ~GtkTrayIcon() override {
        // Something else may still hold a reference to the icon, and a later signal would then
        // reach a destroyed object.
        g_signal_handlers_disconnect_by_data(icon_.get(), this);
        gtk_status_icon_set_visible(icon_.get(), FALSE);
        if (menu_) g_signal_handlers_disconnect_by_data(menu_.get(), this);
    }
    GtkTrayIcon(const GtkTrayIcon&) = delete;
    GtkTrayIcon& operator=(const GtkTrayIcon&) = delete;

    // Shows the icon last, when image, menu and tooltip are in place. The first failure ends it,
    // and build then drops the icon.
    std::expected<void, std::string> init(const TrayIconOptions& options) {
        if (auto r = set_image(options.image); !r) return r;
        if (auto r = set_menu(options.menu); !r) return r;
        if (auto r = set_tooltip(options.tooltip); !r) return r;
        gtk_status_icon_set_title(icon_.get(), "Tinkerly");
        gtk_status_icon_set_visible(icon_.get(), TRUE);
        return {};
    }

    std::string id() const override { return id_; }

    std::expected<void, std::string> set_image(const RgbaImage& image) override {
        auto pixbuf = to_pixbuf(image);
        if (!pixbuf) return std::unexpected(pixbuf.error());
        // The status icon takes its own reference, so the local one can go. A malformed image
        // returns before this and leaves the old picture.
        gtk_status_icon_set_from_pixbuf(icon_.get(), pixbuf->get());
        return {};
    }

    std::expected<void, std::string> set_menu(const TrayMenu& menu) override {
        GtkWidget* widget = gtk_menu_new();
        if (!widget) return std::unexpected(std::string("the tray menu could not be created"));
        // A new widget has a floating reference; sinking it makes it one that GObjectPtr owns and
        // releases on every early return.
        GObjectPtr<GtkWidget> owned(GTK_WIDGET(g_object_ref_sink(widget)));
        for (const TrayMenuItem& item : menu.items) {
            GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
            if (!entry) return std::unexpected(std::string("the tray menu item could not be created"));
            // The entry gets its own copy of the id, freed along with it, since the TrayMenu may
            // be gone when the item is chosen.
            g_object_set_data_full(G_OBJECT(entry), kItemIdKey, g_strdup(item.id.c_str()), g_free);
            g_signal_connect(entry, "activate", G_CALLBACK(&GtkTrayIcon::on_item), this);
            gtk_menu_shell_append(GTK_MENU_SHELL(owned.get()), entry);
            // GTK 3 widgets start hidden; an entry not shown would be missing from the menu.
            gtk_widget_show(entry);
        }
        // Replaced only when every entry exists, so a failure above keeps the previous menu.
        menu_ = std::move(owned);
        return {};
    }

    std::expected<void, std::string> set_tooltip(const std::string& tooltip) override {
        gtk_status_icon_set_tooltip_text(icon_.get(), tooltip.c_str());
        return {};
    }

private:
    void report(TrayEventKind kind, guint button) {
        if (on_icon_) on_icon_(TrayIconEvent{kind, button_of(button)});
    }
    void popup() {
        // Without an event GTK takes the one being handled for position and time, so this is to be
        // called from within a signal handler.
        if (menu_) gtk_menu_popup_at_pointer(GTK_MENU(menu_.get()), nullptr);
    }

    // GDK sends a double click as an extra event after the second press: the handler sees down,
    // up, down, double_click, up.
    static gboolean on_press(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
        auto* icon = static_cast<GtkTrayIcon*>(self);
        icon->report(event->type == GDK_2BUTTON_PRESS ? TrayEventKind::double_click : TrayEventKind::button_down,
                     event->button);
        // FALSE lets GtkStatusIcon go on to emit popup-menu or activate; TRUE would stop both, and
        // no menu would open.
        return FALSE;
    }
    static gboolean on_release(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
        static_cast<GtkTrayIcon*>(self)->report(TrayEventKind::button_up, event->button);
        return FALSE;
    }
    // The context-menu click opens the menu whatever menu_on_left_click_ says.
    static void on_popup(GtkStatusIcon*, guint, guint, gpointer self) { static_cast<GtkTrayIcon*>(self)->popup(); }
    // Follows a left press that on_press has already reported, so with the flag set the click both
    // reaches on_icon_ and opens the menu.
    static void on_activate(GtkStatusIcon*, gpointer self) {
        auto* icon = static_cast<GtkTrayIcon*>(self);
        if (icon->menu_on_left_click_) icon->popup();
    }
    static void on_item(GtkMenuItem* item, gpointer self) {
        auto* icon = static_cast<GtkTrayIcon*>(self);
        const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
        if (id && icon->on_menu_) icon->on_menu_(id);
    }

    std::string id_;
    bool menu_on_left_click_;
    std::function<void(const std::string&)> on_menu_;
    std::function<void(const TrayIconEvent&)> on_icon_;
    GObjectPtr<GtkStatusIcon> icon_;
    GObjectPtr<GtkWidget> menu_;
};

// Whether a tray that embeds icons (XEmbed) runs on the default screen.
bool xembed_tray_present() {
    GdkDisplay* display = gdk_display_get_default();
    // On Wayland the display is not an X11 one and has no X connection to ask, so it counts as
    // having no embedding tray.
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    // The tray owns a selection named after its screen, _NET_SYSTEM_TRAY_S0 for screen 0; no owner
    // means no tray is running.
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
    return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != None;
}

class GtkTrayHost final : public TrayHost {
public:
    // The pointer stays the host's and ends when another icon is built under the same id.
    TrayIcon* tray_by_id(std::string_view id) override { return icons_.find(id); }

    std::expected<TrayIcon*, std::string> build(TrayIconOptions options) override {
        std::unique_ptr<TrayIcon> built;
        // The bus is asked only where its answer counts: an embedding tray gets a status icon either way.
        const bool embedding = xembed_tray_present();
        // Decided anew for each icon, so a tray that appears or goes between two builds can change
        // the kind.
        if (choose_tray_kind(embedding, !embedding && indicator_host_present()) == TrayKind::indicator) {
            auto icon = build_indicator_icon(options);
            if (!icon) return std::unexpected(icon.error());
            built = std::move(*icon);
        } else {
            // Copied, not moved: init still reads the image, menu and tooltip from options.
            auto icon = std::make_unique<GtkTrayIcon>(options);
            // Nothing has been kept yet, so a failed build leaves an earlier icon with this id in
            // place.
            if (auto r = icon->init(options); !r) return std::unexpected(r.error());
            built = std::move(icon);
        }
        return icons_.keep(std::move(built));
    }

private:
    TrayIconsById icons_;
};

}  // namespace

// Every call makes a separate host with its own icons; one host does not find those of another.
std::shared_ptr<TrayHost> make_tray_host() { return std::make_shared<GtkTrayHost>(); }

}  // namespace tinkerly::desktop
