/* A tray that shows only app indicators (StatusNotifierItem), as some desktops have: the watcher service on
 * the session bus and a host that uses the items the way a panel does. Used by the window tests.
 *
 *     tinkerly-indicator-host
 *
 * Output lines: "ready" once the watcher's name is owned, "registered SERVICE PATH" for every item, "icon NAME"
 * when asked. Commands on standard input, one a line, to the item registered last:
 *     icon      print the item's IconName
 *     menu N    choose the Nth entry of its menu (from 0), as a click in the opened menu does
 *     middle    a middle click on the item (SecondaryActivate)
 * It runs until standard input ends. */
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char *watcher_xml =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
    "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
    "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "</interface></node>";

static GDBusConnection *bus;
static GMainLoop *loop;
static char item_service[256];
static char item_path[256];

static void on_call(GDBusConnection *c, const char *sender, const char *path, const char *iface, const char *method,
                    GVariant *params, GDBusMethodInvocation *invocation, gpointer data) {
    (void)c, (void)path, (void)iface, (void)data;
    if (strcmp(method, "RegisterStatusNotifierItem") == 0) {
        const char *arg = NULL;
        g_variant_get(params, "(&s)", &arg);
        /* An item names either its object path (on the caller's connection) or a bus name. */
        if (arg[0] == '/') {
            g_strlcpy(item_service, sender, sizeof item_service);
            g_strlcpy(item_path, arg, sizeof item_path);
        } else {
            g_strlcpy(item_service, arg, sizeof item_service);
            g_strlcpy(item_path, "/StatusNotifierItem", sizeof item_path);
        }
        printf("registered %s %s\n", item_service, item_path);
        fflush(stdout);
    }
    g_dbus_method_invocation_return_value(invocation, NULL);
}

static GVariant *on_get(GDBusConnection *c, const char *sender, const char *path, const char *iface,
                        const char *property, GError **error, gpointer data) {
    (void)c, (void)sender, (void)path, (void)iface, (void)error, (void)data;
    if (strcmp(property, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
    if (strcmp(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
    const char *none[] = {NULL};
    return g_variant_new_strv(none, 0);
}

static GVariant *item_property(const char *name) {
    GVariant *reply = g_dbus_connection_call_sync(bus, item_service, item_path, "org.freedesktop.DBus.Properties",
                                                  "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", name),
                                                  G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, NULL, NULL);
    if (!reply) return NULL;
    GVariant *value = NULL;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
}

static void choose_menu_entry(int n) {
    GVariant *menu = item_property("Menu");
    if (!menu) return;
    const char *menu_path = g_variant_get_string(menu, NULL);
    GVariant *layout = g_dbus_connection_call_sync(bus, item_service, menu_path, "com.canonical.dbusmenu", "GetLayout",
                                                   g_variant_new("(ii@as)", 0, 1, g_variant_new_strv(NULL, 0)),
                                                   G_VARIANT_TYPE("(u(ia{sv}av))"), G_DBUS_CALL_FLAGS_NONE, 5000,
                                                   NULL, NULL);
    if (layout) {
        GVariant *root = g_variant_get_child_value(layout, 1);
        GVariant *children = g_variant_get_child_value(root, 2);
        if (n >= 0 && (gsize)n < g_variant_n_children(children)) {
            GVariant *boxed = g_variant_get_child_value(children, n);
            GVariant *child = g_variant_get_variant(boxed);
            gint32 id = 0;
            g_variant_get_child(child, 0, "i", &id);
            /* A host says that the menu is about to show, then which entry was clicked. */
            GVariant *r = g_dbus_connection_call_sync(bus, item_service, menu_path, "com.canonical.dbusmenu",
                                                      "AboutToShow", g_variant_new("(i)", 0), NULL,
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, NULL, NULL);
            if (r) g_variant_unref(r);
            r = g_dbus_connection_call_sync(bus, item_service, menu_path, "com.canonical.dbusmenu", "Event",
                                            g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), NULL,
                                            G_DBUS_CALL_FLAGS_NONE, 5000, NULL, NULL);
            if (r) g_variant_unref(r);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(root);
        g_variant_unref(layout);
    }
    g_variant_unref(menu);
}

static gboolean on_input(GIOChannel *in, GIOCondition condition, gpointer data) {
    (void)condition, (void)data;
    char *line = NULL;
    if (g_io_channel_read_line(in, &line, NULL, NULL, NULL) != G_IO_STATUS_NORMAL) {
        g_main_loop_quit(loop);
        return FALSE;
    }
    g_strstrip(line);
    if (strcmp(line, "icon") == 0) {
        GVariant *icon = item_property("IconName");
        printf("icon %s\n", icon ? g_variant_get_string(icon, NULL) : "");
        fflush(stdout);
        if (icon) g_variant_unref(icon);
    } else if (strncmp(line, "menu ", 5) == 0) {
        choose_menu_entry(atoi(line + 5));
    } else if (strcmp(line, "middle") == 0) {
        GVariant *r = g_dbus_connection_call_sync(bus, item_service, item_path, "org.kde.StatusNotifierItem",
                                                  "SecondaryActivate", g_variant_new("(ii)", 0, 0), NULL,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, NULL, NULL);
        if (r) g_variant_unref(r);
    }
    g_free(line);
    return TRUE;
}

static void on_name(GDBusConnection *c, const char *name, gpointer data) {
    (void)c, (void)name, (void)data;
    printf("ready\n");
    fflush(stdout);
}

int main(void) {
    GError *error = NULL;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
    if (!bus) {
        fprintf(stderr, "indicator host: no session bus: %s\n", error->message);
        return 1;
    }
    GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(watcher_xml, NULL);
    static const GDBusInterfaceVTable vtable = {on_call, on_get, NULL, {0}};
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0], &vtable, NULL, NULL, NULL);
    g_bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, on_name, NULL,
                                 NULL, NULL);
    GIOChannel *in = g_io_channel_unix_new(0);
    g_io_add_watch(in, G_IO_IN | G_IO_HUP, on_input, NULL);
    loop = g_main_loop_new(NULL, FALSE);
    g_main_loop_run(loop);
    return 0;
}
