#!/usr/bin/env python3
"""One repair end to end in the real application under Xvfb: the stand-in service's scripted "Bluetooth is off"
fix opens the simulated Settings Bluetooth page, reads it and switches Bluetooth on; the page shows the result;
Undo in the result calls rollback, whose service sends undo, and the simulated switch is off again. The final
state of the simulated desktop is read back through the app (the rollback's last op is a full read)."""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from apptest import (Service, check, close_tour, finish, main_window, page_shown, private_env,  # noqa: E402
                     settled, wait_for)

app, service, source_dir = sys.argv[1:4]
shots = os.environ.get("TINKERLY_REPAIR_SHOTS")  # a folder to keep the screenshots in, for a person to look at


def tinkerly_windows():
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tinkerly$"], capture_output=True, text=True).stdout.split()


def banner_shown(main):
    # The banner is the second window titled Tinkerly, 620 x 76 pixels.
    for w in tinkerly_windows():
        if w == main:
            continue
        geometry = subprocess.run(["xdotool", "getwindowgeometry", w], capture_output=True, text=True).stdout
        if "620x76" in geometry:
            return True
    return False


def click(window, x, y):
    # Coordinates inside the main window (1040 x 720, the page's layout at its default size).
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], check=True)


def screenshot(name):
    if shots:
        subprocess.run(["import", "-window", "root", os.path.join(shots, name + ".png")])


def status_icon_colour(window, folder):
    # The round status icon left of the result's title: green for fixed, grey for undone.
    path = os.path.join(folder, "window.png")
    subprocess.run(["import", "-window", window, path], check=True)
    pixel = subprocess.run(["convert", path, "-crop", "1x1+241+73", "-depth", "8", "txt:"], capture_output=True,
                           text=True).stdout
    last = pixel.strip().splitlines()[-1] if pixel.strip() else ""  # "0,0: (22,163,74)  #16A34A  srgb(...)"
    return last.split("#")[1][:6].upper() if "#" in last else ""


def ui_results(svc, method):
    for call, r in svc.calls():
        if call.get("method") == method:
            return call, [json.loads(line)["ui_result"] for line in r["ui_results"]], r.get("violations", [])
    return None, [], []


with tempfile.TemporaryDirectory() as tmp:
    env = private_env(tmp, app,
                      TINKERLY_DEMO_WORLD=os.path.join(source_dir, "platform/automation/demo-world.json"))
    svc = Service(service, env, ["--script", os.path.join(source_dir, "tools/standin-service/bluetooth-fix.json")])
    proc = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(tmp, "app.err"), "w"))
    try:
        window = wait_for(main_window, 30)
        check(window is not None, "main window is on the display")
        # The welcome tour of a first start closes with Esc (no automation runs yet, so Esc takes nothing back).
        check(close_tour(window, svc) is not None, "the tour closes")
        click(window, 90, 59)  # "Fix a problem"
        check(page_shown(window, (90, 59)) is not None, "the fix page shows")
        click(window, 526, 257)  # the Bluetooth tile, marked with the problem dot
        # From here on the mouse stays still: moving it would take back control from the automation.

        check(bool(wait_for(lambda: banner_shown(window), 15)), "the banner shows while the automation works")
        screenshot("repair-working")
        fixed = wait_for(lambda: len(ui_results(svc, "fix")[1]) >= 3 or None, 30)
        call, results, violations = ui_results(svc, "fix")
        check(call is not None and call["params"].get("category") == "bluetooth" and call["params"].get("ui") is True,
              "the Bluetooth tile starts fix with category bluetooth and ui true")
        check(bool(fixed), "the fix sent open, read and act")
        if len(results) >= 3:
            opened, read, act = results[:3]
            check(opened.get("ok") is True and '[c1] toggle "Bluetooth" off' in opened.get("outline", ""),
                  "open shows the Bluetooth switch off")
            check(read == {"ok": True, "outline": "no change"}, "read answers no change")
            check(act.get("change") == "reversible" and act.get("now") == '[c1] toggle "Bluetooth" on',
                  "act switched Bluetooth on")
            check(act.get("undo", {}).get("on") is False, "act answered its restore record")
        check(not violations, "the app's ui_result lines are well formed")
        check(bool(wait_for(lambda: not banner_shown(window), 15)), "the banner is gone once the repair is done")
        check(bool(wait_for(lambda: status_icon_colour(window, tmp) == "16A34A", 30)),
              "the page shows the repair as fixed (green)")
        settled(window)
        screenshot("repair-fixed")

        click(window, 947, 182)  # "Undo this change", beside the action
        undone = wait_for(lambda: len(ui_results(svc, "rollback")[1]) >= 2 or None, 30)
        call, results, violations = ui_results(svc, "rollback")
        check(bool(undone), "Undo called rollback, whose service sent undo and a read")
        if len(results) >= 2:
            check(results[0] == {"ok": True, "now": 'toggle "Bluetooth"'}, "undo switched Bluetooth back")
            check('toggle "Bluetooth" off' in results[1].get("outline", ""), "the simulated switch is off at the end")
        check(bool(wait_for(lambda: status_icon_colour(window, tmp) == "5C5C66", 30)),
              "the page shows the change undone (grey)")
        screenshot("repair-undone")
    finally:
        proc.terminate()
        proc.wait(10)
        svc.stop()

finish("repair test")
