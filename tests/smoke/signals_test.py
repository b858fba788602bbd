#!/usr/bin/env python3
"""SIGTERM and SIGINT end the application through its normal exit (exit code 0, not death by the signal) and
end the stand-in service while its control input is still open (it writes its log on the way out)."""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from apptest import check, finish, main_window, private_env, wait_for  # noqa: E402

app, service, source_dir = sys.argv[1:4]
# The application quits in well under a second here; the bound leaves room for a loaded machine.
BOUND_SECONDS = 10
def ends_within(proc, seconds):
    try:
        started = time.time()
        code = proc.wait(seconds)
        return code, time.time() - started
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None, seconds


with tempfile.TemporaryDirectory() as tmp:
    env = private_env(tmp, app)
    socket = os.path.join(tmp, "tinkerly.sock")

    for sig in (signal.SIGTERM, signal.SIGINT):
        name = signal.Signals(sig).name
        log = os.path.join(tmp, f"service-{name}.log")
        # Standard input stays open, as it does for a service started from a terminal or a test harness.
        svc = subprocess.Popen([service, "--log", log], env=env, stdin=subprocess.PIPE, stderr=subprocess.DEVNULL)
        check(wait_for(lambda: os.path.exists(socket), 10), f"service listens ({name})")

        proc = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check(wait_for(main_window, 30), f"main window shown ({name})")
        proc.send_signal(sig)
        code, took = ends_within(proc, BOUND_SECONDS)
        print(f"     application ended {took:.2f} s after {name}")
        check(code == 0, f"application quits normally on {name} within {BOUND_SECONDS} s (exit code {code})")

        svc.send_signal(sig)
        code, took = ends_within(svc, BOUND_SECONDS)
        check(code == 0, f"service ends on {name} with its input open (exit code {code})")
        check(os.path.exists(log), f"service wrote its log on {name}")
        svc.stdin.close()

finish("signals test")
