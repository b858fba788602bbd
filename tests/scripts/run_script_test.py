#!/usr/bin/env python3
"""scripts/run with a display, in a copy of the repository whose set-up, build, application and stand-in service
are stubs: the application gets the demo computer's registry through the reg.exe stand-in and a computer name,
its exit status comes back, and the stand-in service the script started is stopped when the application ends."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from apptest import check, failures, wait_for  # noqa: E402

source_dir, build_dir = sys.argv[1:3]
def write_tool(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A stopped service that nobody has reaped yet is gone for this purpose.
    with open(f"/proc/{pid}/stat") as f:
        return f.read().split(") ", 1)[1][0] != "Z"


with tempfile.TemporaryDirectory() as tmp:
    root = os.path.join(tmp, "repo")
    os.makedirs(os.path.join(root, "scripts"))
    shutil.copy(os.path.join(source_dir, "scripts", "run"), os.path.join(root, "scripts", "run"))
    os.symlink(os.path.join(source_dir, "tools"), os.path.join(root, "tools"))
    write_tool(os.path.join(root, "scripts", "setup"), "#!/bin/sh\nexit 0\n")
    stubs = os.path.join(tmp, "bin")
    write_tool(os.path.join(stubs, "cmake"), "#!/bin/sh\nexit 0\n")
    # The stand-in tools as the (stubbed) build would have made them.
    shutil.copytree(os.path.join(build_dir, "windows"), os.path.join(root, "build", "windows"))
    out = os.path.join(tmp, "out")
    os.makedirs(out)
    write_tool(os.path.join(root, "build", "tools", "standin-service", "tinkerly-standin-service"),
               f"#!/bin/bash\necho $$ > {out}/service.pid\nexec sleep 600 </dev/null >/dev/null 2>&1\n")
    write_tool(os.path.join(root, "build", "app", "tinkerly"),
               "#!/bin/bash\n"
               f"printf '%s' \"$COMPUTERNAME\" > {out}/computer\n"
               f"\"$SystemRoot/System32/reg.exe\" query 'HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion' > {out}/reg\n"
               f"for i in $(seq 600); do [ -s {out}/service.pid ] && break; sleep 0.05; done\n"
               "exit 3\n")

    env = dict(os.environ)
    env.update({"DISPLAY": ":98", "PATH": stubs + ":" + env["PATH"], "HOME": tmp, "XDG_RUNTIME_DIR": tmp})
    env.pop("COMPUTERNAME", None)
    run = subprocess.run([os.path.join(root, "scripts", "run")], env=env, capture_output=True, text=True, timeout=60)
    check(run.returncode == 3, f"the application's exit status comes back (got {run.returncode}: {run.stderr.strip()})")

    pid_file = os.path.join(out, "service.pid")
    pid = int(open(pid_file).read()) if os.path.exists(pid_file) else None
    check(pid is not None, "the stand-in service was started")
    if pid is not None:
        stopped = wait_for(lambda: not alive(pid), 30, step=0.05) is not None
        check(stopped, "the stand-in service is stopped when the application ends")
        if not stopped:
            os.kill(pid, 9)

    reg = open(os.path.join(out, "reg")).read() if os.path.exists(os.path.join(out, "reg")) else ""
    for value in ("ProductName    REG_SZ    Windows 10 Pro", "CurrentBuild    REG_SZ    22631",
                  "DisplayVersion    REG_SZ    23H2"):
        check(value in reg, f"the reg.exe stand-in answers the demo registry's {value.split()[0]}")
    computer = open(os.path.join(out, "computer")).read() if os.path.exists(os.path.join(out, "computer")) else ""
    check(computer.strip() != "", "the application gets a computer name")

sys.exit(1 if failures else 0)
