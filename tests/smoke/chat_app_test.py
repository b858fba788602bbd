#!/usr/bin/env python3
"""The chat in the real application under Xvfb with the stand-in service: a question typed into the chat page
reaches the service as a freeform run, the answer shows as a turn with its reply chips, and pressing the
"It works now" chip (reached by keyboard from the reply field) tells the service about it in that conversation."""
import json
import os
import subprocess
import sys
import tempfile
import time

app, service, source_dir = sys.argv[1:4]
shot_dir = sys.argv[4] if len(sys.argv) > 4 else None
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def wait_for(condition, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    return None


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout


def screenshot(name):
    if shot_dir:
        subprocess.run(["import", "-window", "root", os.path.join(shot_dir, name)], capture_output=True)


with tempfile.TemporaryDirectory() as tmp:
    env = dict(os.environ)
    env.update({"XDG_RUNTIME_DIR": tmp, "HOME": tmp, "XDG_DATA_HOME": os.path.join(tmp, "data"),
                "XDG_CONFIG_HOME": os.path.join(tmp, "config"), "SystemRoot": os.path.join(source_dir, "tools/windows")})
    os.chmod(tmp, 0o700)
    svc = subprocess.Popen([service, "--script", os.path.join(source_dir, "tests/smoke/chat-script.json")], env=env,
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

    def calls(method):
        svc.stdin.write('{"cmd":"dump"}\n')
        svc.stdin.flush()
        line = svc.stdout.readline()
        out = []
        for r in json.loads(line)["requests"] if line else []:
            try:
                call = json.loads(r["raw"])
            except (KeyError, ValueError, TypeError):
                continue
            if call.get("method") == method:
                out.append(call["params"])
        return out

    time.sleep(0.3)
    proc = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        check(wait_for(lambda: calls("first_scan"), 30) is not None, "the page has started")
        window = wait_for(lambda: (xdotool("search", "--onlyvisible", "--name", "^Tinkerly$").split() or [None])[0], 10)
        check(window is not None, "main window is on the display")
        if window:
            # The first launch opens the tour; Escape closes it and the chat becomes the start page.
            xdotool("windowfocus", "--sync", window)
            xdotool("key", "Escape")
            time.sleep(1)
            geometry = dict(l.split("=") for l in xdotool("getwindowgeometry", "--shell", window).split())
            x, y, w, h = (int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
            # The reply field runs along the bottom of the pane.
            xdotool("mousemove", str(x + w * 45 // 100), str(y + h - 36), "click", "1")
            time.sleep(0.3)
            xdotool("type", "--delay", "20", "My printer prints nothing")
            xdotool("key", "Return")
            runs = wait_for(lambda: calls("fix"), 15) or []
            check(len(runs) == 1 and runs[0].get("category") == "freeform" and runs[0].get("text") == "My printer prints nothing",
                  "the typed question reaches the service as one freeform run")
            conversation = runs[0].get("conversation_id") if runs else None
            check(isinstance(conversation, str) and len(conversation) == 36, "the run carries the chat's conversation id")
            time.sleep(1.5)
            screenshot("chat-app-answer.png")
            # From the reply field, Shift+Tab passes "Save report" and lands on the works chip of the answer.
            xdotool("key", "shift+Tab", "shift+Tab", "Return")
            done = wait_for(lambda: calls("telemetry"), 10) or []
            check(len(done) == 1 and done[0].get("action") == "done" and done[0].get("conversation_id") == conversation,
                  "the answer's works chip was on screen and tells the service in the same conversation")
            time.sleep(0.5)
            screenshot("chat-app-works.png")
    finally:
        proc.terminate()
        proc.wait(10)
        svc.kill()
        svc.wait()

print("chat app test:", "FAILED" if failures else "passed")
sys.exit(1 if failures else 0)
