#!/usr/bin/env python3
"""Resident memory of Tinkerly beside the smallest GTK + WebKitGTK page (bench/floor), both in one Xvfb:
proportional set size (PSS) of each process tree 5 s after start, after both windows have been hidden for
30 s, and after a run with 1,000 progress lines and a saved report; the ratio of Tinkerly to the floor. With
--cycles N it then repeats N runs, N language switches and N hide/show cycles and prints the growth.

    xvfb-run -a -s "-screen 0 1600x1000x24" bench/memory/memory_bench.py [--build build] [--cycles 100] [--app PATH]
"""
import argparse
import glob
import os
import signal
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.dirname(os.path.dirname(here))
sys.path.insert(0, os.path.join(source, "tests/window"))
import pss  # noqa: E402
import xwin  # noqa: E402
from app_session import AppSession, SETTINGS_LANGUAGE, SIDEBAR_SETTINGS, run_script, wait_for  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("--build", default="build")
parser.add_argument("--cycles", type=int, default=0)
parser.add_argument("--app", help="another build of the application (for before/after figures)")
options = parser.parse_args()
signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # so that the clean-up below runs
app_path = options.app or os.path.join(options.build, "app/tinkerly")
service_path = os.path.join(options.build, "tools/standin-service/tinkerly-standin-service")
floor_path = os.path.join(options.build, "bench/floor/tinkerly-bench-floor")


def mib(kib):
    return kib / 1024


def tree_text(rows):
    return ", ".join(f"{name} {mib(kib):.0f}" for name, _, kib in rows)


def measure(label, session, floor):
    app_rows, floor_rows = pss.tree(session.proc.pid), pss.tree(floor.pid)
    app_total, floor_total = sum(r[2] for r in app_rows), sum(r[2] for r in floor_rows)
    print(f"{label}: Tinkerly {mib(app_total):.0f} MiB ({tree_text(app_rows)}); "
          f"floor {mib(floor_total):.0f} MiB ({tree_text(floor_rows)}); ratio {app_total / floor_total:.2f}",
          flush=True)
    return app_total


session = AppSession(app_path, service_path, source, script=run_script(1000))
floor = subprocess.Popen([floor_path], env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
floor_window = wait_for(lambda: xwin.find_window("Floor", floor.pid), 20)
try:
    time.sleep(5)
    measure("5 s after start", session, floor)

    session.close()
    xwin.close_window(floor_window)
    time.sleep(30)
    measure("hidden for 30 s", session, floor)

    session.show_again()
    floor.send_signal(signal.SIGUSR1)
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
    after_run = measure("after a run with 1,000 progress lines and a saved report", session, floor)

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
        after_runs = measure(f"after {options.cycles} more runs", session, floor)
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
        after_languages = measure(f"after {options.cycles} language switches", session, floor)
        print(f"  growth over {options.cycles} language switches: {mib(after_languages - after_runs):+.1f} MiB",
              flush=True)

        for _ in range(options.cycles):
            session.close()
            session.show_again()
        time.sleep(5)
        after_cycles = measure(f"after {options.cycles} hide/show cycles", session, floor)
        print(f"  growth over {options.cycles} hide/show cycles: {mib(after_cycles - after_languages):+.1f} MiB",
              flush=True)
finally:
    floor.kill()
    floor.wait()
    session.stop()
    session.remove()
