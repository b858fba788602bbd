#!/usr/bin/env python3
"""The application under Xvfb with the stand-in service: the real page boots and its start-up calls cross the
real IPC and the real socket; the smoke page checks IPC, channels and the content-security policy from inside
the web view; a second start hands over to the running copy and ends with code 0."""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from apptest import Service, check, finish, main_window, private_env, wait_for  # noqa: E402
import xwin  # noqa: E402

app, smoke_app, service, source_dir = sys.argv[1:5]

with tempfile.TemporaryDirectory() as tmp:
    env = private_env(tmp, app)
    svc = Service(service, env, ["--script", os.path.join(source_dir, "tests/smoke/smoke-script.json")])

    # The probe answers without touching the running copy or the display.
    probe = subprocess.run([app, "--a11y-status"], capture_output=True, env=env)
    expected = json.dumps({"path": os.path.realpath(app), "trusted": True}, separators=(",", ":")) + "\n"
    check(probe.returncode == 0 and probe.stdout.decode() == expected, "probe prints its one line")

    # The real page: its start-up reaches the service through the dispatcher and the socket.
    err_path = os.path.join(tmp, "app.err")
    with open(err_path, "w") as err:
        started = time.time()
        first = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=err)
        seen = wait_for(lambda: {"status", "prefs", "first_scan", "report"} <= set(svc.methods()), 30)
        check(bool(seen), "page start-up calls status, prefs, first_scan and history through the pipe")
        print(f"     start-up to service calls: {time.time() - started:.2f} s")
        requests = [json.loads(r["raw"]) for r in svc.requests() if r.get("raw")]
        status = next((r for r in requests if r.get("method") == "status"), {})
        check(status.get("params", {}).get("locale") == "en", "the page's locale travels with each request")

        # A second start hands over and ends with code 0; the running copy shows its hidden window again.
        window = wait_for(main_window, 10)
        check(window is not None, "main window is on the display")
        if window:
            subprocess.run(["xdotool", "windowunmap", "--sync", window])
            check(xwin.map_state(window) == "IsUnMapped", "main window hidden")
            second = subprocess.run([app], env=env, capture_output=True, timeout=30)
            check(second.returncode == 0, "second start ends with code 0")
            check(wait_for(lambda: xwin.map_state(window) == "IsViewable", 10) is not None,
                  "the running copy shows its main window again")
        check(first.poll() is None, "the first copy keeps running")
        first.terminate()
        first.wait(10)
    errors = open(err_path).read()
    check("csp violation" not in errors, "the real page loads without a CSP violation")
    check("ipc: refused" not in errors, "no IPC message of the page was refused")

    # The smoke page, in the same framework, checks the IPC from inside the web view.
    with open(os.path.join(tmp, "smoke.err"), "w") as err:
        smoke = subprocess.Popen([smoke_app], env=env, stdout=subprocess.DEVNULL, stderr=err)

        found = wait_for(svc.findings, 40) or {}
        smoke.terminate()
        smoke.wait(10)
    print("     findings:", json.dumps({k: v for k, v in found.items() if k != "progress"}))
    check(found.get("ipc") is True and found.get("origin") == "tinkerly://localhost", "page served from tinkerly://localhost with IPC")
    check(found.get("window_effect") == {"value": "none"}, "invoke round trip answers window_effect")
    check(found.get("version") == {"value": "0.9.0"}, "framework operation answers the version")
    check(found.get("not_found") == {"error": "Command link_start not found"}, "unknown command rejected")
    check(found.get("bad_args") == {"error": "invalid args `locale` for command `set_locale`: command set_locale missing required key locale"},
          "missing argument rejected by the reader")
    check("error" in found.get("not_allowed", {}), "framework operations outside the capability are refused")
    check(found.get("inline_ran") is False and found.get("violation") in ("script-src", "script-src-elem"), "CSP blocks an unhashed inline script")
    progress = found.get("progress", [])
    check([p.get("pct") for p in progress] == list(range(40)) and found.get("late") == 0,
          "40 progress messages in order, all before the answer")
    check(found.get("run", {}).get("value", {}).get("status") == "fixed", "run answers the service's result")
    svc.stop()

finish("smoke test")
