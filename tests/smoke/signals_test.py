#!/usr/bin/env python3
"""SIGTERM and SIGINT end the application through its normal exit (exit code 0, not death by the signal) and
end the stand-in service while its control input is still open (it writes its log on the way out)."""
import os
import signal
import subprocess
import sys
import tempfile
import time

app, service, source_dir = sys.argv[1:4]
# The application quits in well under a second here; the bound leaves room for a loaded machine.
BOUND_SECONDS = 10
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def wait_for(condition, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def ends_within(proc, seconds):
    try:
        started = time.time()
        code = proc.wait(seconds)
        return code, time.time() - started
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None, seconds


def main_window_shown():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tinkerly$"], capture_output=True, text=True)
    return bool(out.stdout.split())


with tempfile.TemporaryDirectory() as tmp:
    env = dict(os.environ)
    env.update({"XDG_RUNTIME_DIR": tmp, "HOME": tmp, "XDG_DATA_HOME": os.path.join(tmp, "data"),
                "XDG_CONFIG_HOME": os.path.join(tmp, "config"), "SystemRoot": os.path.join(source_dir, "tools/windows")})
    os.chmod(tmp, 0o700)
    socket = os.path.join(tmp, "tinkerly.sock")

    for sig in (signal.SIGTERM, signal.SIGINT):
        name = signal.Signals(sig).name
        log = os.path.join(tmp, f"service-{name}.log")
        # Standard input stays open, as it does for a service started from a terminal or a test harness.
        svc = subprocess.Popen([service, "--log", log], env=env, stdin=subprocess.PIPE, stderr=subprocess.DEVNULL)
        check(wait_for(lambda: os.path.exists(socket), 10), f"service listens ({name})")

        proc = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check(wait_for(main_window_shown, 30), f"main window shown ({name})")
        proc.send_signal(sig)
        code, took = ends_within(proc, BOUND_SECONDS)
        print(f"     application ended {took:.2f} s after {name}")
        check(code == 0, f"application quits normally on {name} within {BOUND_SECONDS} s (exit code {code})")

        svc.send_signal(sig)
        code, took = ends_within(svc, BOUND_SECONDS)
        check(code == 0, f"service ends on {name} with its input open (exit code {code})")
        check(os.path.exists(log), f"service wrote its log on {name}")
        svc.stdin.close()

print("signals test:", "FAILED" if failures else "passed")
sys.exit(1 if failures else 0)
