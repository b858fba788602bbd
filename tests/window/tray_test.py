#!/usr/bin/env python3
"""The real application under Xvfb on a session bus, with the stand-in service:
- with a system tray that embeds icons (tray_host.c), a left click on the icon while another page shows brings
  the fix page with the first flagged tile focused (Enter then starts that problem's repair); with the window
  hidden, the click shows it again;
- a tap of Esc much shorter than the take-back watch's 50 ms poll, during that repair, stops it: the app
  refuses the next op with user_took_control and the service ends the run there;
- with a tray that shows only app indicators (indicator_host.c), the icon shows there; the menu's first entry,
  which such a tray opens on a left click, and a middle click do what the click does.
"""
import json
import os
import queue
import subprocess
import sys
import threading
import time

app, service, tray_host, indicator_host, source_dir = sys.argv[1:6]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_session import SIDEBAR_FIX, SIDEBAR_SETTINGS, AppSession, wait_for  # noqa: E402

# The watch reads its reference 500 ms after the first acting op starts; a key tap before that is not counted.
WATCH_START_S = 0.5
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


class TrayHost:
    def __init__(self, program):
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.split())

    def next(self, kind, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                words = self.lines.get(timeout=max(0.01, deadline - time.time()))
            except queue.Empty:
                return None
            if words and words[0] == kind:
                return words
        return None

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def stop(self):
        self.proc.kill()
        self.proc.wait()


def click_icon(icon):
    _, _, x, y, w, h = icon
    # A real click through the X server: the icon gets the press and the release as it does under a panel.
    subprocess.run(["xdotool", "mousemove", str(int(x) + int(w) // 2), str(int(y) + int(h) // 2), "click", "1"])


def fix_calls(session):
    return [call["params"] for call, _ in session.service.calls() if call.get("method") == "fix"]


def service_state(session):
    session.service.send({"cmd": "dump"})
    return json.loads(session.service.proc.stdout.readline())["state"]


def ui_results(session, category):
    """The ui_result lines of the last fix call for `category`, parsed."""
    for call, record in reversed(session.service.calls()):
        if call.get("method") == "fix" and call["params"].get("category") == category:
            return [json.loads(line)["ui_result"] for line in record["ui_results"]]
    return []


# The repair that the flagged tile starts: it opens Bluetooth settings, pauses, reads the page, then switches
# Bluetooth on.
script = {"fix": [{"when": {"category": "bluetooth"}, "steps": [
    {"ui": {"op": "open", "app": "settings", "page": "ms-settings:bluetooth"}},
    {"sleep_ms": 2500},
    {"ui": {"op": "read"}},
    {"ui": {"op": "act", "ref": "c1", "action": "toggle"}},
    {"result": {"run_id": "20261219T101010Z-tray", "category": "bluetooth", "status": "fixed",
                "summary": "Bluetooth is on again.", "root_cause": "bluetooth.off", "findings": [], "actions": [],
                "needs_user": None, "steps_for_user": []}}]}]}

host = TrayHost(tray_host)
check(host.next("ready", 10) is not None, "the tray host owns the tray")
session = AppSession(app, service, source_dir, script=script)
try:
    session.skip_tour()
    icon = host.next("docked", 20)
    check(icon is not None, "the application's icon docks in the tray")
    session.open_page(SIDEBAR_SETTINGS)

    click_icon(icon)
    # The fix page is drawn with the tile focused in the same update.
    session.wait_page(SIDEBAR_FIX)
    runs = len(fix_calls(session))
    session.key("Return")
    check(wait_for(lambda: len(fix_calls(session)) > runs, 10) is not None and
          fix_calls(session)[-1].get("category") == "bluetooth",
          "after the tray click the first flagged tile has the focus: Enter starts the Bluetooth repair")

    opened = wait_for(lambda: len(ui_results(session, "bluetooth")) >= 1, 15)
    check(bool(opened) and ui_results(session, "bluetooth")[0].get("ok") is True, "the repair opens Bluetooth settings")
    # The watch shows no sign of having read its reference: its start is waited out.
    time.sleep(WATCH_START_S + 0.5)
    # A tap of about 1 ms: xdotool waits half the delay between the press and the release.
    subprocess.run(["xdotool", "key", "--delay", "2", "Escape"])
    done = wait_for(lambda: len(ui_results(session, "bluetooth")) >= 2, 10)
    results = ui_results(session, "bluetooth")
    check(bool(done) and results[1].get("error") == "user_took_control",
          "a short Esc tap takes control back: the next op is refused with user_took_control")
    # Once the service has ended the run, no op of it can follow.
    stopped = wait_for(lambda: any(h.get("stopped") is True for h in service_state(session)["history"][:1]), 15)
    check(bool(stopped), "the service ends the run as stopped")
    check(len(ui_results(session, "bluetooth")) == 2, "nothing is operated after the tap")

    check(session.close(), "closing the window hides it")
    click_icon(icon)
    check(wait_for(session.visible, 10) is not None, "a tray click shows the hidden window again")
    check(session.proc.poll() is None, "the application keeps running")
finally:
    session.stop()
    host.stop()
    errors = session.errors()
    session.remove()
check("csp violation" not in errors and "ipc: refused" not in errors, "no CSP violation or refused IPC message")

# A tray of app indicators only.
host = TrayHost(indicator_host)
check(host.next("ready", 10) is not None, "the indicator tray owns the watcher's name")
session = AppSession(app, service, source_dir)
try:
    session.skip_tour()
    check(host.next("registered", 20) is not None, "the application's icon registers as an indicator")
    host.send("icon")
    icon = host.next("icon", 10)
    image = icon[1] if icon and len(icon) > 1 else ""
    with open(image, "rb") if os.path.isfile(image) else open(os.devnull, "rb") as f:
        check(f.read(8) == b"\x89PNG\r\n\x1a\n", "the indicator's image is a PNG file")
    session.open_page(SIDEBAR_SETTINGS)
    host.send("menu 0")
    session.wait_page(SIDEBAR_FIX)
    runs = len(fix_calls(session))
    session.key("Return")
    check(wait_for(lambda: len(fix_calls(session)) > runs, 10) is not None and
          fix_calls(session)[-1].get("category") == "bluetooth",
          "the menu's first entry brings the fix page with the first flagged tile focused")
    check(session.close(), "closing the window hides it")
    host.send("middle")
    check(wait_for(session.visible, 10) is not None, "a middle click on the indicator shows the hidden window again")
finally:
    session.stop()
    host.stop()
    errors = session.errors()
    session.remove()
check("Gtk-CRITICAL" not in errors, "GTK reports no misuse")

print("tray test:", "FAILED" if failures else "passed")
sys.exit(1 if failures else 0)
