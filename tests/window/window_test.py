#!/usr/bin/env python3
"""The real application under Xvfb (no compositor, no window manager):
- the window is never black once it is mapped: its first non-black frame comes within a bound;
- without a backdrop the window is opaque and the title strip is readable, in light and in dark;
- hidden to the tray, the page keeps its state and keeps handling service events; shown again, it shows the
  page as it was.
"""
import os
import subprocess
import sys
import tempfile
import time

app, service, first_frame_tool, source_dir = sys.argv[1:5]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_session import AppSession, run_script, wait_for  # noqa: E402
from apptest import stand_in_windows  # noqa: E402

# Measured here: about 25 ms from map to the first non-black frame (it was 1 to 1.5 s while the window was
# transparent); the bound leaves room for a loaded machine.
FIRST_FRAME_BOUND_MS = 400
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def grey_stats(path, crop):
    """Mean, darkest and lightest grey level (0..1) of a region "WxH+X+Y" of an image."""
    out = subprocess.run(["convert", path, "-crop", crop, "+repage", "-colorspace", "gray", "-format",
                          "%[fx:mean] %[fx:minima] %[fx:maxima]", "info:"], capture_output=True, text=True,
                         check=True).stdout.split()
    return tuple(float(v) for v in out)


def differing_pixels(a, b, crop):
    """Pixels that differ between two screenshots inside a region."""
    result = subprocess.run(["compare", "-metric", "AE", "-extract", crop, a, b, "null:"], capture_output=True,
                            text=True)
    return float(result.stderr.split()[0])


work = tempfile.mkdtemp(prefix="tinkerly-window-test-")

# First frame: the tool starts the program and watches the display from before the window exists.
with tempfile.TemporaryDirectory() as home:
    os.chmod(home, 0o700)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home, SystemRoot=stand_in_windows(app))
    out = subprocess.run([first_frame_tool, "Tinkerly", app], env=env, capture_output=True, text=True,
                         timeout=90).stdout
    values = dict(line.split(" ", 1) for line in out.splitlines() if " " in line)
    painted = float(values.get("map_to_first_frame_ms", "inf"))
    print(f"     start to map {values.get('start_to_map_ms', '?')} ms, map to first non-black frame {painted:.0f} ms")
    check(painted <= FIRST_FRAME_BOUND_MS, f"first non-black frame within {FIRST_FRAME_BOUND_MS} ms of the map")

# The title strip (the top 36 px: logo and product name on the page's own background), light and dark.
for theme, env in (("light", {}), ("dark", {"GTK_THEME": "Adwaita:dark"})):
    session = AppSession(app, service, source_dir, env=env)
    try:
        session.skip_tour()
        shot = os.path.join(work, f"title-{theme}.png")
        session.screenshot(shot)
        background, _, _ = grey_stats(shot, "700x30+300+3")
        _, darkest, lightest = grey_stats(shot, "70x22+38+7")
        if theme == "light":
            check(background > 0.85 and darkest < 0.35, f"title strip light with dark text ({background:.2f}, {darkest:.2f})")
        else:
            check(background < 0.2 and lightest > 0.65, f"title strip dark with light text ({background:.2f}, {lightest:.2f})")
    finally:
        session.stop()
        session.remove()

# Hidden and shown again.
session = AppSession(app, service, source_dir, script=run_script(20))
try:
    session.skip_tour_and_open_fix()
    check(session.run_first_tile(0) and wait_for(session.footer_row, 30) is not None,
          "a run from the fix page reaches its end and shows its result")
    session.settled()
    before = os.path.join(work, "before-hide.png")
    session.screenshot(before)

    check(session.close(), "closing the window hides it")
    histories = session.methods().count("report")
    session.push_event({"event": "flagged", "category": "sound", "root_cause": "muted", "title": "Sound is off",
                        "summary": "The sound is muted."})
    session.push_event({"event": "watch_done", "result": {"status": "healthy", "summary": "All good again."}})
    check(wait_for(lambda: session.methods().count("report") > histories, 10) is not None,
          "a service event is handled while the window is hidden (the page asks for the history again)")
    # Nothing tells when a wrong show would have happened: a while without one is the check.
    time.sleep(2)
    check(not session.visible(), "the window stays hidden meanwhile")

    check(session.show_again(), "a second start shows the window again")
    after = os.path.join(work, "after-show.png")
    pane = "800x680+220+40"
    sidebar = "200x120+0+600"

    def pane_as_before():
        session.screenshot(after)
        return differing_pixels(before, after, pane) == 0
    # Drawn again once the pane is as it was; what the checks read is what it settles on.
    wait_for(pane_as_before, 30)
    session.settled()
    session.screenshot(after)
    check(differing_pixels(before, after, pane) == 0, "the page shows the run's result as it was")
    check(differing_pixels(before, after, sidebar) > 0, "the problem flagged while hidden shows in the sidebar")
    check(session.proc.poll() is None, "the application keeps running")
finally:
    session.stop()
    errors = session.errors()
    session.remove()
check("csp violation" not in errors and "ipc: refused" not in errors, "no CSP violation or refused IPC message")

print("screenshots in", work)
print("window test:", "FAILED" if failures else "passed")
sys.exit(1 if failures else 0)
