#!/usr/bin/env python3
"""The report dialog's keyboard in the real application's web view (WebKitGTK) under Xvfb with the stand-in
service: Tab and Shift+Tab stay inside and go round every control (the comment, the collapsed or open "What is
sent" summary, its text, Cancel and Send), and the focused button shows its ring. What the keys reached is read
from the service: a report sent with the typed comment, or a new preview when the dialog opened again.
"""
import os
import subprocess
import sys
import tempfile

app, service, source_dir = sys.argv[1:4]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_session import ACCENT, SIDEBAR_FIX, AppSession  # noqa: E402
from apptest import check, finish, wait_changed, wait_for  # noqa: E402

SIDEBAR_CHAT = (90, 97)
# The dialog's Cancel button, 480 px wide and centred in the 1040 x 720 window, English texts.
CANCEL = (630, 461)
# A point of its Send button, accent-coloured once the preview is in and Send can be pressed.
SEND = (684, 450)
# A sidebar entry under the pointer, light theme: --hover over --side.
SIDEBAR_HOVER = (223, 223, 226)
# A place in the title strip, where the pointer lights nothing up.
TITLE_STRIP = (600, 18)

SCRIPT = {"fix": [[{"result": {
    "run_id": "2026-03-01T09:15:00Z-chat", "category": "printer", "status": "fixed", "language": "en",
    "summary": "The printer queue was paused. Tinkerly resumed it.",
    "findings": [{"id": "printer.queue", "ok": True, "before_ok": False, "summary": "Printer queue resumed"}],
    "actions": [], "steps_for_user": [], "needs_user": None}}]]}


def reports(session):
    return session.service.params("report_problem")


def previews(session):
    return [r for r in reports(session) if r.get("send") is False]


def sent(session):
    return [r for r in reports(session) if r.get("send") is True]


def clicks_handled(session):
    """Until the page has handled the clicks made so far. WebKit keeps mouse input in order but may pass a key
    on ahead of a click; the pointer moved onto the Fix entry lights it up only after those clicks. The pointer
    then leaves for the title strip, and the entry goes dark, so that it lights up anew the next time."""
    def fix_lit(lit):
        shown = session.picture()
        return shown is not None and (shown.pixel(12, SIDEBAR_FIX[1]) == SIDEBAR_HOVER) == lit

    x, y, _, _ = session.geometry()
    subprocess.run(["xdotool", "mousemove", str(x + SIDEBAR_FIX[0]), str(y + SIDEBAR_FIX[1])])
    handled = wait_for(lambda: fix_lit(True), 30)
    subprocess.run(["xdotool", "mousemove", str(x + TITLE_STRIP[0]), str(y + TITLE_STRIP[1])])
    return handled and wait_for(lambda: fix_lit(False), 30)


def open_dialog(session):
    """The chat page's heading takes the focus from the sidebar; the next Tab stop is "Report a problem". The
    dialog, once its preview is in (Send can be pressed), or None."""
    before = len(previews(session))
    session.click(SIDEBAR_CHAT)
    if not clicks_handled(session):
        return None
    session.key("Tab", "Return")
    if wait_for(lambda: len(previews(session)) > before, 10) is None:
        return None
    return wait_for(lambda: (p := session.picture()) is not None and p.pixel(*SEND) == ACCENT and p, 30)


def close_dialog(session, dialog, keys):
    """Presses `keys` and waits until the dialog has gone (its backdrop covered most of the window)."""
    session.key(*keys)
    return wait_changed(session.window, dialog, 0.5) is not None


def send_with(session, keys, comment, what):
    """Types `comment` into the freshly opened dialog, presses `keys`, and expects a report with that comment."""
    before = len(sent(session))
    dialog = open_dialog(session)
    if not dialog:
        check(False, f"{what}: the dialog opens")
        return
    session.key(*keys(comment))
    got = wait_for(lambda: sent(session)[before:], 5) or []
    check([r.get("comment") for r in got] == [comment], f"{what} (sent: {[r.get('comment') for r in got]})")
    # Sent (or, the third time, refused as too many): Escape closes what is left of the dialog.
    if not close_dialog(session, dialog, ["Escape"]):
        check(False, f"{what}: Escape closes the dialog")


def typed(text):
    """The keys that type `text` (lower-case letters)."""
    return list(text)


def accent_pixels(path, box):
    """Pixels of the accent colour inside box (x, y, w, h) of a screenshot."""
    x, y, w, h = box
    out = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    rgb = "(%d,%d,%d)" % ACCENT
    return sum(1 for line in out.splitlines()[1:] if rgb in line.replace(" ", ""))


work = tempfile.mkdtemp(prefix="tinkerly-report-dialog-")
session = AppSession(app, service, source_dir, script=SCRIPT)
try:
    # The first start shows the tour; Escape leaves it for the chat, where one question gets an answer.
    chat = session.skip_tour()
    _, _, width, height = session.geometry()
    session.click_field((width * 45 // 100, height - 36), (220, height - 48, width * 45 // 100 - 220, 24), chat)
    subprocess.run(["xdotool", "type", "--delay", "20", "printer broken"])
    histories = session.methods().count("report")
    session.key("Return")
    check(wait_for(lambda: session.methods().count("report") > histories, 15) is not None, "the chat's answer arrived")

    # From the comment: the collapsed summary, Cancel, then Send.
    send_with(session, lambda c: typed(c) + ["Tab", "Tab", "Tab", "Return"], "forward", "Tab reaches Send past the collapsed summary")
    # Shift+Tab from the comment goes round to Send, the last control.
    send_with(session, lambda c: typed(c) + ["shift+Tab", "Return"], "back", "Shift+Tab from the comment goes round to Send")
    # Open, the summary is followed by its text; a Tab after Send is back in the comment, which takes more keys.
    send_with(session, lambda c: typed(c[:2]) + ["Tab", "Return", "Tab", "Tab", "Tab", "Tab"] + typed(c[2:]) +
              ["shift+Tab", "Return"], "round", "Tab goes round the open summary and its text into the comment")

    # Cancel is the second stop; it closes the dialog and the focus goes back to "Report a problem".
    dialog = open_dialog(session)
    if dialog:
        before = len(previews(session))
        ring = (CANCEL[0] - 44, CANCEL[1] - 22, 88, 44)
        focused = os.path.join(work, "cancel-focused.png")
        unfocused = os.path.join(work, "cancel-unfocused.png")
        session.screenshot(unfocused)
        # Each state is waited for as long as the bound allows, then checked as the screenshots have it.
        session.key("Tab", "Tab")
        wait_for(lambda: session.screenshot(focused) or
                 accent_pixels(focused, ring) > accent_pixels(unfocused, ring) + 100, 10)
        session.key("shift+Tab")
        wait_for(lambda: session.screenshot(unfocused) or
                 accent_pixels(focused, ring) > accent_pixels(unfocused, ring) + 100, 10)
        check(accent_pixels(focused, ring) > accent_pixels(unfocused, ring) + 100, "the focused Cancel shows its ring")
        if not close_dialog(session, dialog, ["Tab", "Return"]):
            check(False, "Cancel closes the dialog")
        session.key("Return")
        check(wait_for(lambda: len(previews(session)) > before, 5) is not None,
              "Cancel closes the dialog and the focus is back on the button that opened it")
    else:
        check(False, "the dialog opens for Cancel")
    check(session.proc.poll() is None, "the application keeps running")
finally:
    session.stop()
    errors = session.errors()
    session.remove()
check("csp violation" not in errors and "ipc: refused" not in errors, "no CSP violation or refused IPC message")
print("screenshots in", work)
finish("report dialog test")
