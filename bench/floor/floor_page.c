/* The smallest GTK + WebKitGTK application the benchmarks compare Tinkerly with: one window of Tinkerly's
 * size with a one-line page that posts one message, hidden (not closed) when its window is closed, as the
 * tray application does, and shown again on SIGUSR1. It prints "floor: message" on standard error when the page's message arrives. */
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

static void on_message(WebKitUserContentManager *m, WebKitJavascriptResult *r, gpointer d) {
    (void)m; (void)r; (void)d;
    fprintf(stderr, "floor: message\n");
}

static gboolean on_delete(GtkWidget *w, GdkEvent *e, gpointer d) {
    (void)e; (void)d;
    gtk_widget_hide(w);
    return TRUE;
}

static gboolean on_show_again(gpointer window) {
    gtk_widget_show_all(window);
    return G_SOURCE_CONTINUE;
}

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    WebKitUserContentManager *content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "floor");
    g_signal_connect(content, "script-message-received::floor", G_CALLBACK(on_message), NULL);
    GtkWidget *view = webkit_web_view_new_with_user_content_manager(content);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 1040, 720);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), NULL);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                              "<p>Hello</p><script>webkit.messageHandlers.floor.postMessage('ready')</script>", NULL);
    g_unix_signal_add(SIGUSR1, on_show_again, window);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
