#!/usr/bin/env python3
"""The real application (with a test page) against a hostile service on its socket, in one run: a result
nested 100,000 deep, a progress line nested 10,000 deep before a normal result, 100,000 progress lines, and
a status of the wrong shape. The application must stay up, every call must settle with an error or its
answer, and the page must still be answered. While the flood is on, the main thread's longest busy stretch
and the web process's memory are measured from /proc."""
import json
import os
import sys
import tempfile
import threading
import time
import subprocess

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from apptest import Service, check, finish, private_env, wait_for  # noqa: E402

app, service, source_dir = sys.argv[1:4]
FLOOD = 100_000
TOO_DEEP = "nesting deeper than 256 levels"


def nested(levels):
    return "[" * levels + "]" * levels


def script():
    progress = [{"progress": {"step": f"Checking part {i + 1}", "pct": i}} for i in range(FLOOD)]
    return {
        "fix": [
            {"when": {"category": "deep_result"}, "steps": [{"raw": '{"result":' + nested(100_000) + "}"}]},
            {"when": {"category": "deep_progress"},
             "steps": [{"raw": '{"progress":' + nested(10_000) + "}"}, {"result": {"status": "fixed"}}]},
            {"when": {"category": "flood"}, "steps": progress + [{"result": {"status": "fixed", "flood": True}}]},
        ],
        "status": [[{"result": [1, "two", {"three": 3}]}]],
    }


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def web_process(pid):
    """The page's WebKitWebProcess among the application's children."""
    for child in children(pid):
        try:
            with open(f"/proc/{child}/comm") as f:
                if f.read().strip().startswith("WebKitWebProc"):
                    return child
        except OSError:
            pass
    return None


def rss_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


class Sampler(threading.Thread):
    """The main thread's state about every millisecond: the longest stretch it stayed running (R) is the
    longest time the event loop was busy without a turn (an upper bound on a loaded machine, where a
    runnable thread may also wait for a core). The web process's memory every 50 ms."""

    def __init__(self, pid, web):
        super().__init__(daemon=True)
        self.pid, self.web = pid, web
        self.stop = threading.Event()
        self.longest_busy = 0.0
        self.peak_rss = rss_mb(web) or 0

    def run(self):
        busy_since = None
        next_rss = 0
        path = f"/proc/{self.pid}/task/{self.pid}/stat"
        while not self.stop.is_set():
            now = time.monotonic()
            try:
                with open(path) as f:
                    state = f.read().rsplit(")", 1)[1].split()[0]
            except OSError:
                return
            if state == "R":
                busy_since = busy_since or now
                self.longest_busy = max(self.longest_busy, now - busy_since)
            else:
                busy_since = None
            if now >= next_rss:
                self.peak_rss = max(self.peak_rss, rss_mb(self.web) or 0)
                next_rss = now + 0.05
            time.sleep(0.001)


with tempfile.TemporaryDirectory() as tmp:
    env = private_env(tmp, app)
    script_path = os.path.join(tmp, "script.json")
    with open(script_path, "w") as f:
        json.dump(script(), f)
    svc = Service(service, env, ["--script", script_path])
    time.sleep(0.3)

    err_path = os.path.join(tmp, "app.err")
    with open(err_path, "w") as err:
        proc = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=err)

        def fix_calls():
            return [p.get("category") for p in svc.params("fix")]

        # The flood is the third run; by then the page has loaded and made its first calls.
        check(wait_for(lambda: "deep_progress" in fix_calls(), 60) is not None, "the page made its first two runs")
        web = wait_for(lambda: web_process(proc.pid), 10)
        check(web is not None, "the web process is found")
        before = rss_mb(web) if web else None
        sampler = Sampler(proc.pid, web) if web else None
        check(wait_for(lambda: "flood" in fix_calls(), 60) is not None, "the page started the flood")
        if sampler:
            sampler.start()

        found = wait_for(svc.findings, 180) or {}
        if sampler:
            sampler.stop.set()
            sampler.join()
        # Memory the page no longer needs may take the collector a few seconds to give back.
        after = wait_for(lambda: (lambda m: m if m is not None and m <= before + 25 else None)(rss_mb(web)), 30) \
            if web and before is not None else None
        after = after or (rss_mb(web) if web else None)
        alive = proc.poll() is None
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    svc.stop()

    print("     findings:", json.dumps(found))
    check(alive, "the application is still running")
    check("crashed" not in found, "the page's script ran to its end")
    deep = found.get("deep_result", {})
    check(deep.get("error", "").startswith(TOO_DEEP), "a result nested 100,000 deep rejects its call: " + json.dumps(deep))
    progress = found.get("deep_progress", {})
    check(progress.get("error", "").startswith(TOO_DEEP) and found.get("deep_progress_seen") == 0,
          "a progress line nested 10,000 deep rejects its call: " + json.dumps(progress))
    flood = found.get("flood", {})
    check(flood.get("value", {}).get("flood") is True, "the flooded run is answered")
    check(found.get("flood_count") == FLOOD and found.get("flood_out_of_order") == 0 and found.get("flood_late") == 0,
          "100,000 progress messages arrive complete, in order and before the answer")
    check(found.get("status") == {"value": [1, "two", {"three": 3}]}, "a status of the wrong shape is answered")
    check(found.get("after") == {"value": "none"}, "the page is still answered")

    if sampler:
        busy_ms = sampler.longest_busy * 1000
        print(f"     flood: {found.get('flood_ms')} ms for {FLOOD} messages; main thread busy at most {busy_ms:.0f} ms"
              f" at a time; window_effect round trip at most {found.get('flood_trip_max_ms')} ms"
              f" ({found.get('flood_trips')} trips)")
        print(f"     web process: {before:.0f} MB before, {sampler.peak_rss:.0f} MB at most during,"
              f" {after:.0f} MB after")
        # Generous bounds for a shared machine; the figures above are what counts.
        check(busy_ms < 500, "the main thread never stays busy for long during the flood")
        check(after is not None and after <= before + 25, "the web process returns to its size afterwards")

    errors = open(err_path).read()
    check("ipc: refused" not in errors, "no IPC message of the page was refused")

finish("hostile-service test")
