#!/usr/bin/env python3
"""Start-up of Tinkerly beside the smallest GTK + WebKitGTK page that posts one message (bench/floor), in one
Xvfb, runs interleaved: time from process start to the page's first message (Tinkerly: its first command
call), and the time from the window's map to its first frame that is not black. The floor runs twice in each
round: with the two drawing settings Tinkerly makes for itself (the like-for-like figure) and as it starts by
itself.

    xvfb-run -a bench/startup/startup.py [BUILD_DIR] [RUNS] [APP]

The ratio is the median of the ratios of runs made one right after the other: a pair shares the machine's
state of the moment, which moves the times of single runs by more than the gap being measured. Each run
starts once the helper processes of the one before have had time to go.

APP: another build of the application (for before/after figures); the floor and the watcher come from
BUILD_DIR.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 21
app = sys.argv[3] if len(sys.argv) > 3 else os.path.join(build, "app/tinkerly")
here = os.path.dirname(os.path.abspath(__file__))
source = os.path.dirname(os.path.dirname(here))
floor = os.path.join(build, "bench/floor/tinkerly-bench-floor")
# Tinkerly keeps GDK and WebKit's DMA-BUF renderer from loading OpenGL, which it never draws with; the floor
# given the same two settings shows what remains of the gap once that choice is taken out of it.
same_drawing = ["env", "GDK_GL=disable", "WEBKIT_DISABLE_DMABUF_RENDERER=1", floor]
programs = {
    "floor": ([floor], "floor: message", "Floor"),
    "floor-cpu": (same_drawing, "floor: message", "Floor"),
    "tinkerly": ([app], "ipc: ", "Tinkerly"),
}
SETTLE_S = 0.3  # a killed run's web and network processes take a moment to notice and exit
first_frame_tool = os.path.join(build, "tests/window/tinkerly-first-frame")


def fresh_env(tmp):
    os.chmod(tmp, 0o700)
    return dict(os.environ, XDG_RUNTIME_DIR=tmp, HOME=tmp, TINKERLY_IPC_TRACE="1",
                SystemRoot=os.path.join(build, "windows"))


def to_first_message(command, marker, then=None):
    """Seconds to the first line that starts with `marker`, and to the first that starts with `then` after it
    (None when not asked for or not seen)."""
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as tmp:
        started = time.monotonic()
        proc = subprocess.Popen(command, env=fresh_env(tmp), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True)
        took = later = None
        for line in proc.stderr:
            if took is None and line.startswith(marker):
                took = time.monotonic() - started
                if then is None:
                    break
            elif took is not None and line.startswith(then):
                later = time.monotonic() - started
                break
        proc.kill()
        proc.wait()
        time.sleep(SETTLE_S)
        return took, later


def first_frame(command, title):
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as tmp:
        out = subprocess.run([first_frame_tool, title] + command, env=fresh_env(tmp), capture_output=True,
                             text=True, timeout=60).stdout
        time.sleep(SETTLE_S)
        values = dict(line.split(" ", 1) for line in out.splitlines() if " " in line)
        return float(values.get("start_to_map_ms", "nan")), float(values.get("map_to_first_frame_ms", "nan"))


# The start-up sequence reaching the service: its status call comes once the page has laid out its first
# screen and set its language, so it shows the page's own start beyond its first call.
STATUS_CALL = "ipc: status"
start = {name: [] for name in programs}
to_status = []
frames = {name: [] for name in programs}
for i in range(runs):
    order = list(programs)[i % len(programs):] + list(programs)[:i % len(programs)]
    for name in order:
        command, marker, title = programs[name]
        first, status = to_first_message(command, marker, STATUS_CALL if name == "tinkerly" else None)
        start[name].append(first)
        if name == "tinkerly":
            to_status.append(status)
        frames[name].append(first_frame(command, title))


def quartiles(values):
    values = [v for v in values if v is not None]
    return statistics.quantiles(values, n=4, method="inclusive")[::2] if len(values) > 1 else values * 2


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else float("nan")


def spread(values):
    low, high = quartiles(values) or [float("nan")] * 2
    return f"{median(values):.3f} s ({low:.3f}-{high:.3f})"


def ratio(floor_name):
    pairs = [a / f for f, a in zip(start[floor_name], start["tinkerly"]) if f and a]
    return f"ratio {median(pairs):.2f} (quartiles {' to '.join('%.2f' % q for q in quartiles(pairs))})"


print(f"start to first message, median (quartiles) of {runs} interleaved runs, ratio of the pairs run one after "
      f"the other; load average {os.getloadavg()[0]:.1f} at the end:")
print(f"  floor with Tinkerly's drawing settings {spread(start['floor-cpu'])}, Tinkerly {spread(start['tinkerly'])}: "
      f"{ratio('floor-cpu')}")
print(f"  floor as it starts by itself (with OpenGL) {spread(start['floor'])}: {ratio('floor')}")
print(f"  Tinkerly start to the start-up's status call {spread(to_status)}")
for name in programs:
    print(f"  {name:9} runs: " + ", ".join("%.3f" % v for v in start[name] if v is not None))
for name in programs:
    mapped = median([m for m, _ in frames[name]])
    painted = median([f for _, f in frames[name]])
    print(f"{name:9} start to window mapped {mapped:.0f} ms, mapped to first non-black frame {painted:.0f} ms "
          f"(runs: {', '.join('%.0f' % f for _, f in frames[name])})")
