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
import time

app, service, source_dir = sys.argv[1:4]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_session import ACCENT, AppSession  # noqa: E402
from apptest import check, finish, wait_for  # noqa: E402

SIDEBAR_CHAT = (90, 97)
# The dialog's Cancel button, 480 px wide and centred in the 1040 x 720 window, English texts.
CANCEL = (630, 461)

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


def open_dialog(session):
    """The chat page's heading takes the focus from the sidebar; the next Tab stop is "Report a problem"."""
    before = len(previews(session))
    session.click(SIDEBAR_CHAT)
    time.sleep(0.5)
    session.key("Tab", "Return")
    return wait_for(lambda: len(previews(session)) > before, 10) is not None


def send_with(session, keys, comment, what):
    """Types `comment` into the freshly opened dialog, presses `keys`, and expects a report with that comment."""
    before = len(sent(session))
    if not open_dialog(session):
        check(False, f"{what}: the dialog opens")
        return
    session.key(*keys(comment))
    got = wait_for(lambda: sent(session)[before:], 5) or []
    check([r.get("comment") for r in got] == [comment], f"{what} (sent: {[r.get('comment') for r in got]})")
    # Sent (or, the third time, refused as too many): Escape closes what is left of the dialog.
    time.sleep(0.5)
    session.key("Escape")
    time.sleep(0.3)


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
    session.skip_tour()
    _, _, width, height = session.geometry()
    session.click((width * 45 // 100, height - 36))
    time.sleep(0.3)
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
    if open_dialog(session):
        before = len(previews(session))
        session.key("Tab", "Tab")
        time.sleep(0.3)
        focused = os.path.join(work, "cancel-focused.png")
        session.screenshot(focused)
        session.key("shift+Tab")
        time.sleep(0.3)
        unfocused = os.path.join(work, "cancel-unfocused.png")
        session.screenshot(unfocused)
        ring = (CANCEL[0] - 44, CANCEL[1] - 22, 88, 44)
        check(accent_pixels(focused, ring) > accent_pixels(unfocused, ring) + 100, "the focused Cancel shows its ring")
        session.key("Tab", "Return")
        time.sleep(0.5)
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
