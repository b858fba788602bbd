/* Starts a program and watches the X display for its top-level window with the given title: prints the time
 * from start to the window's map and from the map to the first frame in which most of the window is not
 * black. Used by the window test and the start-up benchmark.
 *
 *     tinkerly-first-frame TITLE PROGRAM [ARG...]
 *
 * Output lines: "start_to_map_ms N", "map_to_first_frame_ms N", "window 0xID"; the program is then sent
 * SIGTERM. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int has_title(Display *d, Window w, const char *title) {
    char *name = NULL;
    int same = XFetchName(d, w, &name) && name && strcmp(name, title) == 0;
    if (name) XFree(name);
    return same;
}

/* Most of a 16 x 16 grid of samples is not black. */
static int painted(Display *d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < 16 || a.height < 16) return 0;
    XImage *image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return 0;
    int lit = 0;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            if ((XGetPixel(image, (a.width - 1) * i / 15, (a.height - 1) * j / 15) & 0xffffff) != 0) ++lit;
    XDestroyImage(image);
    return lit > 128;
}

static int ignore_errors(Display *d, XErrorEvent *e) { (void)d; (void)e; return 0; }

int main(int argc, char **argv) {
    const int first = 1;
    if (argc < first + 2) {
        fprintf(stderr, "usage: %s TITLE PROGRAM [ARG...]\n", argv[0]);
        return 2;
    }
    const char *title = argv[first];
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "first-frame: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    double started = now_ms();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[first + 1], argv + first + 1);
        _exit(127);
    }
    Window window = 0;
    double mapped = 0, frame = 0;
    while (!window && now_ms() - started < 30000) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && has_title(d, e.xmap.window, title)) {
                window = e.xmap.window;
                mapped = now_ms();
                break;
            }
        }
        if (!window) usleep(1000);
    }
    while (window && !frame && now_ms() - mapped < 30000) {
        if (painted(d, window)) frame = now_ms();
        else usleep(2000);
    }
    int ok = window && frame;
    if (window) printf("start_to_map_ms %.0f\n", mapped - started);
    if (frame) printf("map_to_first_frame_ms %.0f\n", frame - mapped);
    if (window) printf("window 0x%lx\n", (unsigned long)window);
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    fflush(stdout);
    XCloseDisplay(d);
    return ok ? 0 : 1;
}
