#!/usr/bin/env python3
"""Time from process start to the page's first command call, under Xvfb, median of 5 runs.

    xvfb-run -a bench/startup/startup.py build/app/tinkerly
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

app = sys.argv[1] if len(sys.argv) > 1 else "build/app/tinkerly"
runs = []
for _ in range(5):
    with tempfile.TemporaryDirectory() as tmp:
        os.chmod(tmp, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=tmp, HOME=tmp, TINKERLY_IPC_TRACE="1")
        started = time.monotonic()
        proc = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for line in proc.stderr:
            if line.startswith("ipc: "):
                runs.append(time.monotonic() - started)
                break
        proc.kill()
        proc.wait()
print("start to first command call: median %.3f s (runs: %s)" % (statistics.median(runs), ", ".join("%.3f" % r for r in runs)))
