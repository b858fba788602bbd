"""What the tests of the real application share: ok/FAIL lines, polling, a private home, the stand-in service
under control (its `dump` of the requests it had) and finding the main window."""
import json
import os
import subprocess
import sys
import time

import xwin

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def finish(name):
    print(f"{name}:", "FAILED" if failures else "passed")
    sys.exit(1 if failures else 0)


def wait_for(condition, seconds, step=0.1):
    """The first truthy value of `condition` within `seconds`, or None."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return None


def private_env(home, source_dir, **extra):
    """The environment for the application and the service in the private folder `home` (made 0700)."""
    os.chmod(home, 0o700)
    env = dict(os.environ)
    env.update({"XDG_RUNTIME_DIR": home, "HOME": home, "XDG_DATA_HOME": os.path.join(home, "data"),
                "XDG_CONFIG_HOME": os.path.join(home, "config"), "SystemRoot": os.path.join(source_dir, "tools/windows")})
    env.update(extra)
    return env


def main_window(pid=None):
    """The visible main window (titled exactly Tinkerly), or None."""
    return xwin.find_window("Tinkerly", pid)


class Service:
    """The stand-in service with its control input and output open."""

    def __init__(self, program, env, args=()):
        self.proc = subprocess.Popen([program, *args], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        # Ready once its socket is there (the application's place for it unless the test names another).
        args = list(args)
        socket = args[args.index("--socket") + 1] if "--socket" in args else os.path.join(env["XDG_RUNTIME_DIR"], "tinkerly.sock")
        if not wait_for(lambda: os.path.exists(socket) or self.proc.poll() is not None, 30) or self.proc.poll() is not None:
            raise RuntimeError("the stand-in service did not start")

    def send(self, command):
        self.proc.stdin.write(json.dumps(command, separators=(",", ":")) + "\n")
        self.proc.stdin.flush()

    def requests(self):
        """Every request the service has had, as it records them (`raw` is the request's text)."""
        self.send({"cmd": "dump"})
        line = self.proc.stdout.readline()
        return json.loads(line)["requests"] if line else []

    def calls(self):
        """The requests that parse, as (call, record) pairs."""
        out = []
        for r in self.requests():
            try:
                call = json.loads(r["raw"])
            except (KeyError, ValueError, TypeError):
                continue
            if isinstance(call, dict):
                out.append((call, r))
        return out

    def methods(self):
        return [call["method"] for call, _ in self.calls() if "method" in call]

    def params(self, method):
        return [call["params"] for call, _ in self.calls() if call.get("method") == method]

    def findings(self):
        """What a test page reported in its `findings` telemetry, or None before it has."""
        for params in self.params("telemetry"):
            if params.get("action") == "findings":
                return json.loads(params["label"])
        return None

    def stop(self):
        self.proc.kill()
        self.proc.wait()
