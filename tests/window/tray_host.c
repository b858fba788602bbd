/* A system tray for a bare X display (Xvfb has none): it owns the screen's tray selection, as a desktop panel
 * does, and embeds every icon that asks to dock (XEmbed), side by side at the top left of the screen. Clicks
 * then reach an icon the way they do under a panel. Used by the window tests.
 *
 *     tinkerly-tray-host
 *
 * Output lines: "ready" once the selection is owned, then "docked 0xID X Y W H" for every icon, with its
 * position on the screen. It runs until it is killed. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

#define ICON_SIZE 24
#define MAX_ICONS 16
#define SYSTEM_TRAY_REQUEST_DOCK 0
#define XEMBED_EMBEDDED_NOTIFY 0

static void send_embedded_notify(Display *d, Window icon, Window tray, Atom xembed) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = icon;
    e.xclient.message_type = xembed;
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = XEMBED_EMBEDDED_NOTIFY;
    e.xclient.data.l[3] = (long)tray;
    e.xclient.data.l[4] = 0; /* protocol version */
    XSendEvent(d, icon, False, NoEventMask, &e);
}

int main(void) {
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "tray host: no display\n");
        return 1;
    }
    int screen = DefaultScreen(d);
    Window root = RootWindow(d, screen);
    char name[64];
    snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", screen);
    Atom selection = XInternAtom(d, name, False);
    Atom opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
    Atom manager = XInternAtom(d, "MANAGER", False);
    Atom xembed = XInternAtom(d, "_XEMBED", False);
    Atom orientation = XInternAtom(d, "_NET_SYSTEM_TRAY_ORIENTATION", False);

    const int tray_x = DisplayWidth(d, screen) - ICON_SIZE * MAX_ICONS;
    const int tray_y = DisplayHeight(d, screen) - ICON_SIZE;
    Window tray = XCreateSimpleWindow(d, root, tray_x, tray_y, ICON_SIZE * MAX_ICONS, ICON_SIZE, 0, 0,
                                      WhitePixel(d, screen));
    XSetWindowAttributes attrs;
    attrs.override_redirect = True;
    XChangeWindowAttributes(d, tray, CWOverrideRedirect, &attrs);
    long horizontal = 0;
    XChangeProperty(d, tray, orientation, XA_CARDINAL, 32, PropModeReplace, (unsigned char *)&horizontal, 1);
    XSelectInput(d, tray, SubstructureNotifyMask);
    XMapRaised(d, tray);

    XSetSelectionOwner(d, selection, tray, CurrentTime);
    if (XGetSelectionOwner(d, selection) != tray) {
        fprintf(stderr, "tray host: another tray owns %s\n", name);
        return 1;
    }
    XEvent announce;
    memset(&announce, 0, sizeof announce);
    announce.xclient.type = ClientMessage;
    announce.xclient.window = root;
    announce.xclient.message_type = manager;
    announce.xclient.format = 32;
    announce.xclient.data.l[0] = CurrentTime;
    announce.xclient.data.l[1] = (long)selection;
    announce.xclient.data.l[2] = (long)tray;
    XSendEvent(d, root, False, StructureNotifyMask, &announce);
    XSync(d, False);
    printf("ready\n");
    fflush(stdout);

    int docked = 0;
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != ClientMessage || e.xclient.message_type != opcode) continue;
        if (e.xclient.data.l[1] != SYSTEM_TRAY_REQUEST_DOCK || docked >= MAX_ICONS) continue;
        Window icon = (Window)e.xclient.data.l[2];
        int x = docked++ * ICON_SIZE;
        XReparentWindow(d, icon, tray, x, 0);
        XResizeWindow(d, icon, ICON_SIZE, ICON_SIZE);
        send_embedded_notify(d, icon, tray, xembed);
        XMapRaised(d, icon);
        XSync(d, False);
        printf("docked 0x%lx %d %d %d %d\n", icon, tray_x + x, tray_y, ICON_SIZE, ICON_SIZE);
        fflush(stdout);
    }
}
