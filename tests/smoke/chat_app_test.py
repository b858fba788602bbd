#!/usr/bin/env python3
"""The chat in the real application under Xvfb with the stand-in service: a question typed into the chat page
reaches the service as a freeform run, the answer shows as a turn with its reply chips, and pressing the
"It works now" chip (reached by keyboard from the reply field) tells the service about it in that conversation."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from apptest import (Service, check, close_tour, finish, main_window, private_env, settled,  # noqa: E402
                     wait_changed, wait_for)

app, service, source_dir = sys.argv[1:4]
shot_dir = sys.argv[4] if len(sys.argv) > 4 else None


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout


def screenshot(name):
    if shot_dir:
        subprocess.run(["import", "-window", "root", os.path.join(shot_dir, name)], capture_output=True)


with tempfile.TemporaryDirectory() as tmp:
    env = private_env(tmp, app)
    svc = Service(service, env, ["--script", os.path.join(source_dir, "tests/smoke/chat-script.json")])
    calls = svc.params

    proc = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        check(wait_for(lambda: calls("first_scan"), 30) is not None, "the page has started")
        window = wait_for(main_window, 10)
        check(window is not None, "main window is on the display")
        if window:
            # The first launch opens the tour; Escape closes it and the chat becomes the start page.
            chat = close_tour(window, svc)
            check(chat is not None, "the tour closes")
            geometry = dict(l.split("=") for l in xdotool("getwindowgeometry", "--shell", window).split())
            x, y, w, h = (int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
            # The reply field runs along the bottom of the pane; it has the focus once its caret shows.
            xdotool("mousemove", str(x + w * 45 // 100), str(y + h - 36), "click", "1")
            field = (220, h - 48, w * 45 // 100 - 220, 24)
            check(chat is not None and wait_changed(window, chat, 0, field, step=1) is not None,
                  "a click in the reply field gives it the focus")
            xdotool("type", "--delay", "20", "My printer prints nothing")
            histories = svc.methods().count("report")
            xdotool("key", "Return")
            runs = wait_for(lambda: calls("fix"), 15) or []
            check(len(runs) == 1 and runs[0].get("category") == "freeform" and runs[0].get("text") == "My printer prints nothing",
                  "the typed question reaches the service as one freeform run")
            conversation = runs[0].get("conversation_id") if runs else None
            check(isinstance(conversation, str) and len(conversation) == 36, "the run carries the chat's conversation id")
            # A run's end has the page ask for the history again; the answer shows with it.
            check(wait_for(lambda: svc.methods().count("report") > histories, 15) is not None and settled(window) is not None,
                  "the answer shows")
            screenshot("chat-app-answer.png")
            # From the reply field, Shift+Tab passes "Save report" and lands on the works chip of the answer.
            xdotool("key", "shift+Tab", "shift+Tab", "Return")
            done = wait_for(lambda: calls("telemetry"), 10) or []
            check(len(done) == 1 and done[0].get("action") == "done" and done[0].get("conversation_id") == conversation,
                  "the answer's works chip was on screen and tells the service in the same conversation")
            settled(window)
            screenshot("chat-app-works.png")
    finally:
        proc.terminate()
        proc.wait(10)
        svc.stop()

finish("chat app test")
