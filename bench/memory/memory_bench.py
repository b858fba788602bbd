#!/usr/bin/env python3
"""Resident memory of Tinkerly beside the smallest GTK + WebKitGTK page (bench/floor), side by side in one
Xvfb: proportional set size (PSS) of each process tree 5 s after start and after the windows have been hidden
for 30 s, over several rounds whose start order turns, and, in the last round, after a run with 1,000
progress lines and a saved report; the ratio of Tinkerly to the floor started with Tinkerly's two drawing
settings, and to the floor as it starts by itself. With --cycles N the last round then repeats N runs, N
language switches and N hide/show cycles and prints the growth.

    xvfb-run -a -s "-screen 0 1600x1000x24" bench/memory/memory_bench.py [--build build] [--rounds 5]
        [--cycles 100] [--app PATH]
"""
import argparse
import glob
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.dirname(os.path.dirname(here))
sys.path.insert(0, os.path.join(source, "tests/window"))
import pss  # noqa: E402
import xwin  # noqa: E402
from app_session import AppSession, SETTINGS_LANGUAGE, SIDEBAR_SETTINGS, run_script, wait_for  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("--build", default="build")
parser.add_argument("--rounds", type=int, default=5, help="rounds of start, 5 s and 30 s hidden")
parser.add_argument("--cycles", type=int, default=0)
parser.add_argument("--app", help="another build of the application (for before/after figures)")
options = parser.parse_args()
signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # so that the clean-up below runs
app_path = options.app or os.path.join(options.build, "app/tinkerly")
service_path = os.path.join(options.build, "tools/standin-service/tinkerly-standin-service")
floor_path = os.path.join(options.build, "bench/floor/tinkerly-bench-floor")
# Tinkerly keeps GDK and WebKit's DMA-BUF renderer from loading OpenGL; the floor given the same two settings
# is the like-for-like figure, the floor as it starts by itself the old one.
SAME_DRAWING = {"GDK_GL": "disable", "WEBKIT_DISABLE_DMABUF_RENDERER": "1"}
FLOORS = ("floor-cpu", "floor")


def mib(kib):
    return kib / 1024


def tree_text(rows):
    return ", ".join(f"{name} {mib(kib):.0f}" for name, _, kib in rows)


def quartiles(values):
    return statistics.quantiles(values, n=4, method="inclusive")[::2] if len(values) > 1 else values * 2


def spread(values, digits=0):
    low, high = quartiles(values)
    return f"{statistics.median(values):.{digits}f} ({low:.{digits}f}-{high:.{digits}f})"


class Floor:
    def __init__(self, name):
        self.home = tempfile.mkdtemp(prefix="tinkerly-floor-")
        os.chmod(self.home, 0o700)
        env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=self.home,
                   **(SAME_DRAWING if name == "floor-cpu" else {}))
        self.proc = subprocess.Popen([floor_path], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = wait_for(lambda: xwin.find_window("Floor", self.proc.pid), 20)

    def hide(self):
        xwin.close_window(self.window)

    def show(self):
        self.proc.send_signal(signal.SIGUSR1)

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        shutil.rmtree(self.home, ignore_errors=True)


# {moment: {program: [MiB per round]}}
figures = {}


def measure(label, session, floors):
    """The trees are read one right after the other, so that all three share the machine's moment."""
    app_rows = pss.tree(session.proc.pid)
    floor_rows = {name: pss.tree(f.proc.pid) for name, f in floors.items()}
    app_total = sum(r[2] for r in app_rows)
    totals = {name: sum(r[2] for r in rows) for name, rows in floor_rows.items()}
    moment = figures.setdefault(label, {"tinkerly": [], "floor-cpu": [], "floor": [], "ratio floor-cpu": [],
                                        "ratio floor": []})
    moment["tinkerly"].append(mib(app_total))
    for name in FLOORS:
        moment[name].append(mib(totals[name]))
        moment["ratio " + name].append(app_total / totals[name])
    print(f"{label}: Tinkerly {mib(app_total):.0f} MiB ({tree_text(app_rows)}); " +
          "; ".join(f"{name} {mib(totals[name]):.0f} MiB ({tree_text(floor_rows[name])}), ratio "
                    f"{app_total / totals[name]:.2f}" for name in FLOORS), flush=True)
    return app_total


def start_all(round_index, script):
    """The application and both floors, in an order that turns with the round."""
    made = {}
    order = ["tinkerly", *FLOORS]
    order = order[round_index % 3:] + order[:round_index % 3]
    for name in order:
        made[name] = AppSession(app_path, service_path, source, script=script) if name == "tinkerly" else Floor(name)
    return made["tinkerly"], {name: made[name] for name in FLOORS}


def run_and_cycles(session, floors):
    session.show_again()
    for f in floors.values():
        f.show()
    session.skip_tour_and_open_fix()
    if not session.run_first_tile(0):
        print("warning: the run did not end")
    time.sleep(2)
    if not session.click_save_report():
        print("warning: no result footer to save the report from")
    saved = wait_for(lambda: glob.glob(os.path.join(session.home, "Downloads", "*.pdf")), 15)
    if not saved:
        print("warning: the report was not saved")
    time.sleep(5)
    after_run = measure("after a run with 1,000 progress lines and a saved report", session, floors)

    if options.cycles:
        runs = session.methods().count("fix")
        start = after_run
        for i in range(options.cycles):
            if not session.click_done():
                print(f"warning: no Done button before run {i + 1}")
            time.sleep(0.5)
            if not session.run_first_tile(runs + i):
                print(f"warning: run {i + 1} did not end")
            time.sleep(1)
        time.sleep(5)
        after_runs = measure(f"after {options.cycles} more runs", session, floors)
        print(f"  growth over {options.cycles} runs: {mib(after_runs - start):+.1f} MiB", flush=True)

        session.click_done()
        time.sleep(0.5)
        session.click(SIDEBAR_SETTINGS)
        time.sleep(1)
        session.click(SETTINGS_LANGUAGE)
        time.sleep(0.7)
        session.key("Escape")
        for i in range(options.cycles):
            session.key("Down" if i % 2 == 0 else "Up")
            time.sleep(0.4)
        time.sleep(5)
        after_languages = measure(f"after {options.cycles} language switches", session, floors)
        print(f"  growth over {options.cycles} language switches: {mib(after_languages - after_runs):+.1f} MiB",
              flush=True)

        for _ in range(options.cycles):
            session.close()
            session.show_again()
        time.sleep(5)
        after_cycles = measure(f"after {options.cycles} hide/show cycles", session, floors)
        print(f"  growth over {options.cycles} hide/show cycles: {mib(after_cycles - after_languages):+.1f} MiB",
              flush=True)


for round_index in range(options.rounds):
    session, floors = start_all(round_index, run_script(1000))
    try:
        print(f"round {round_index + 1} of {options.rounds}, load average {os.getloadavg()[0]:.1f}", flush=True)
        time.sleep(5)
        measure("5 s after start", session, floors)

        session.close()
        for f in floors.values():
            f.hide()
        time.sleep(30)
        measure("hidden for 30 s", session, floors)
        if round_index == options.rounds - 1:
            run_and_cycles(session, floors)
    finally:
        for f in floors.values():
            f.stop()
        session.stop()
        session.remove()

print(f"medians (quartiles) over {options.rounds} rounds, MiB:")
for label, moment in figures.items():
    print(f"  {label}: Tinkerly {spread(moment['tinkerly'])}, floor with Tinkerly's drawing settings "
          f"{spread(moment['floor-cpu'])}, ratio {spread(moment['ratio floor-cpu'], 2)}; floor as it starts by "
          f"itself {spread(moment['floor'])}, ratio {spread(moment['ratio floor'], 2)}")
