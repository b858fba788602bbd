"""Asking an X11 top-level window to close (WM_DELETE_WINDOW), as a window manager's close button does, and
finding windows by title. Plain libX11 through ctypes: a headless Xvfb has no window manager to do it."""
import ctypes
import ctypes.util
import subprocess

_x = ctypes.CDLL(ctypes.util.find_library("X11"))
_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XInternAtom.restype = ctypes.c_ulong
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XCloseDisplay.argtypes = [ctypes.c_void_p]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def close_window(window):
    """Sends WM_DELETE_WINDOW to `window` (an id as int or text)."""
    display = _x.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the display")
    try:
        event = _ClientMessage()
        event.type = 33  # ClientMessage
        event.window = int(window, 0) if isinstance(window, str) else window
        event.message_type = _x.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = _x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.data[1] = 0  # CurrentTime
        _x.XSendEvent(display, event.window, 0, 0, ctypes.byref(event))
        _x.XFlush(display)
    finally:
        _x.XCloseDisplay(display)


def find_window(title, pid=None, visible=True):
    """The first window with exactly this title (of process `pid` when given)."""
    args = (["xdotool", "search"] + (["--onlyvisible"] if visible else []) + (["--pid", str(pid)] if pid else [])
            + ["--name", f"^{title}$"])
    out = subprocess.run(args, capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def map_state(window):
    info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True).stdout
    return next((l.split(":")[1].strip() for l in info.splitlines() if "Map State" in l), "")
