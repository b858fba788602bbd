"""What the tests of the real application share: ok/FAIL lines, polling, a private home, the stand-in service
under control (its `dump` of the requests it had), finding the main window and waiting for what it shows."""
import json
import os
import re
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


def stand_in_windows(program):
    """SystemRoot for the stand-in Windows tools: <build>/windows, the build folder being the nearest folder
    above `program` that holds CMakeCache.txt."""
    folder = os.path.dirname(os.path.abspath(program))
    while not os.path.exists(os.path.join(folder, "CMakeCache.txt")):
        parent = os.path.dirname(folder)
        if parent == folder:
            raise RuntimeError(f"{program} is not in a build folder")
        folder = parent
    return os.path.join(folder, "windows")


def private_env(home, program, **extra):
    """The environment for `program` and the service in the private folder `home` (made 0700)."""
    os.chmod(home, 0o700)
    env = dict(os.environ)
    env.update({"XDG_RUNTIME_DIR": home, "HOME": home, "XDG_DATA_HOME": os.path.join(home, "data"),
                "XDG_CONFIG_HOME": os.path.join(home, "config"), "SystemRoot": stand_in_windows(program)})
    env.update(extra)
    return env


def main_window(pid=None):
    """The visible main window (titled exactly Tinkerly), or None."""
    return xwin.find_window("Tinkerly", pid)


# The sidebar entry of the page on show, light theme: --current over --side.
SIDEBAR_CURRENT = (210, 218, 239)


class Picture:
    """What a window shows at one moment, 8-bit RGB."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def __eq__(self, other):
        return isinstance(other, Picture) and (self.width, self.height, self.rgb) == (other.width, other.height, other.rgb)

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.rgb[at:at + 3])

    def changed_share(self, other, box=None, step=4):
        """The share of pixels (every `step`-th in both directions) inside box (x, y, w, h), the whole picture
        by default, that differ from `other`'s."""
        x0, y0, w, h = box or (0, 0, self.width, self.height)
        points = [(x, y) for y in range(y0, y0 + h, step) for x in range(x0, x0 + w, step)]
        return sum(self.pixel(x, y) != other.pixel(x, y) for x, y in points) / max(1, len(points))


def picture(window):
    """What `window` shows now, or None when it cannot be read (as while it is not mapped)."""
    out = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"], capture_output=True)
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", out.stdout)
    if out.returncode != 0 or not header:
        return None
    width, height = int(header[1]), int(header[2])
    rgb = out.stdout[header.end():]
    return Picture(width, height, rgb) if len(rgb) == width * height * 3 else None


def settled(window, seconds=30):
    """What `window` shows once two pictures in a row are the same (the page has finished drawing), or None."""
    last = [None]

    def same_twice():
        now = picture(window)
        if now is not None and now == last[0]:
            return now
        last[0] = now
        return None
    return wait_for(same_twice, seconds, step=0.05)


def wait_changed(window, before, share, box=None, seconds=30, step=4):
    """The settled picture of `window` once more than `share` of `box` differs from `before` (every `step`-th
    pixel compared), or None."""
    def changed():
        now = picture(window)
        return now is not None and now.changed_share(before, box, step) > share
    return settled(window, seconds) if wait_for(changed, seconds) else None


def close_tour(window, service, seconds=30):
    """The first start's tour, closed with Escape once the page is ready for it: the page has made its
    start-up calls (the history is asked for last) and has drawn the tour. Most of the window changes as the
    tour's scrim goes. The settled picture after it, or None when the tour did not close."""
    if not wait_for(lambda: "report" in service.methods(), seconds):
        return None
    tour = settled(window, seconds)
    if tour is None:
        return None
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window)])
    subprocess.run(["xdotool", "key", "Escape"])
    return wait_changed(window, tour, 0.5, seconds=seconds)


def page_shown(window, entry, seconds=30):
    """The settled picture once the sidebar entry at `entry` (x, y in the window) is marked as the page on
    show (light theme), or None."""
    marked = wait_for(lambda: (p := picture(window)) is not None and p.pixel(12, entry[1]) == SIDEBAR_CURRENT, seconds)
    return settled(window, seconds) if marked else None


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
