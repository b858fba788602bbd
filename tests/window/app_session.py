"""The real application under X (Xvfb) with the stand-in service, in a private home, driven as a user would:
clicks at window positions, keys, closing the window (WM_DELETE_WINDOW) and showing it again by starting the
program a second time."""
import json
import os
import shutil
import subprocess
import tempfile

import xwin
from apptest import Service, close_tour, page_shown, picture, settled, stand_in_windows, wait_changed, wait_for

# Positions inside the 1040 x 720 main window, in English, light theme.
SIDEBAR_FIX = (90, 59)
SIDEBAR_SETTINGS = (90, 692)
# The result's footer moves with the result's length; its buttons' columns stay.
RESULT_SAVE_X = 890
RESULT_DONE_X = 984
SETTINGS_LANGUAGE = (430, 375)
ACCENT = (37, 99, 235)  # --accent, light theme


def run_script(progress_lines):
    """A stand-in script whose `fix` sends `progress_lines` progress messages and then a fixed result."""
    steps = [{"progress": {"step": f"Checking part {i + 1} of the connection", "pct": i * 100 // progress_lines}}
             for i in range(progress_lines)]
    steps.append({"result": {
        "run_id": "20261219T101010Z-window", "category": "internet", "status": "fixed",
        "summary": "Your internet works again.", "root_cause": "wifi_off",
        "findings": [{"id": "wifi", "status": "fixed", "summary": "Wi-Fi was off."}],
        "actions": [{"fix": "ui", "status": "applied", "summary": "Turned Wi-Fi back on."}],
        "needs_user": None, "steps_for_user": []}})
    return {"fix": [steps]}


class AppSession:
    def __init__(self, app, service, source_dir, script=None, env=None):
        self.home = tempfile.mkdtemp(prefix="tinkerly-window-")
        os.chmod(self.home, 0o700)
        os.makedirs(os.path.join(self.home, "Downloads"))
        self.app = app
        self.env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=self.home,
                        SystemRoot=stand_in_windows(app), **(env or {}))
        args = [service]
        if script is not None:
            path = os.path.join(self.home, "script.json")
            with open(path, "w") as f:
                json.dump(script, f)
            args += ["--script", path]
        self.service = Service(service, self.env, args[1:])
        self.err = open(os.path.join(self.home, "app.err"), "w")
        self.proc = subprocess.Popen([app], env=self.env, stdout=subprocess.DEVNULL, stderr=self.err)
        self.window = wait_for(lambda: xwin.find_window("Tinkerly", self.proc.pid), 20)
        if not self.window:
            raise RuntimeError("the main window did not appear")

    # The service's side.
    def requests(self):
        return self.service.requests()

    def methods(self):
        return self.service.methods()

    def wait_subscribed(self):
        """Until the service-event subscription in the page's language is in place (the first one, made
        before the page has said its language, is replaced once it has)."""
        def subscribed():
            return any('"subscribe"' in r.get("raw", "") and '"locale":"en"' in r.get("raw", "")
                       for r in self.requests())
        return wait_for(subscribed, 20) is not None

    def push_event(self, event):
        self.service.send({"cmd": "event", "event": event})

    # The user's side.
    def geometry(self):
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window], capture_output=True,
                             text=True).stdout
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def click(self, position):
        subprocess.run(["xdotool", "windowraise", self.window])
        x, y, _, _ = self.geometry()
        # No --sync: xdotool waits for ever when the pointer is already there.
        subprocess.run(["xdotool", "mousemove", str(x + position[0]), str(y + position[1]), "click", "1"])

    def click_field(self, position, box, before):
        """Clicks the text field at `position` and waits until its caret shows in `box` (x, y, w, h), which
        `before`, a picture from before the click, has without it."""
        self.click(position)
        if wait_changed(self.window, before, 0, box, step=1) is None:
            raise RuntimeError(f"the field at {position} did not take the focus")

    def key(self, *keys):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window])
        subprocess.run(["xdotool", "key", "--delay", "40"] + list(keys))

    def screenshot(self, path):
        subprocess.run(["import", "-window", self.window, path], check=True)

    def find_in_column(self, x, top, bottom, colour):
        """The first y in [top, bottom) at window column x whose pixel has `colour` (r, g, b), or None."""
        shot = os.path.join(self.home, "find.png")
        self.screenshot(shot)
        out = subprocess.run(["convert", shot, "-crop", f"1x{bottom - top}+{x}+{top}", "+repage", "-depth", "8",
                              "txt:-"], capture_output=True, text=True).stdout
        for line in out.splitlines()[1:]:
            # "0,12: (37,99,235)  #2563EB  srgb(37,99,235)"
            where, _, rest = line.partition(":")
            values = rest.split("(")[1].split(")")[0].split(",")[:3] if "(" in rest else []
            if tuple(int(float(v)) for v in values) == colour:
                return top + int(where.split(",")[1])
        return None

    def footer_row(self):
        """The height of the result's footer: where its accent-coloured Done button is, at the right end."""
        return self.find_in_column(RESULT_DONE_X, 150, 700, ACCENT)

    def click_in_footer(self, x):
        """Clicks the result footer's button in column x; False when no result footer is showing."""
        y = self.footer_row()
        if y is None:
            return False
        self.click((x, y + 8))
        return True

    def click_done(self):
        return self.click_in_footer(RESULT_DONE_X)

    def click_save_report(self):
        """The result's Save report button, left of Done in the same footer."""
        return self.click_in_footer(RESULT_SAVE_X)

    def visible(self):
        return xwin.map_state(self.window) == "IsViewable"

    def close(self):
        xwin.close_window(self.window)
        return wait_for(lambda: not self.visible(), 10) is not None

    def show_again(self):
        """A second start of the program: the running copy shows its window, the second copy ends."""
        second = subprocess.run([self.app], env=self.env, capture_output=True, timeout=30)
        return second.returncode == 0 and wait_for(self.visible, 10) is not None

    def picture(self):
        return picture(self.window)

    def settled(self):
        """What the window shows once the page has finished drawing."""
        shown = settled(self.window)
        if shown is None:
            raise RuntimeError("the window does not settle")
        return shown

    def skip_tour(self):
        """The first start opens the tour; Escape closes it. What the window shows then."""
        shown = close_tour(self.window, self.service) if self.wait_subscribed() else None
        if shown is None:
            raise RuntimeError("the tour did not close")
        return shown

    def wait_page(self, entry, seconds=30):
        """Whether the page of the sidebar entry at `entry` shows, drawn, within `seconds` (light theme)."""
        return page_shown(self.window, entry, seconds) is not None

    def open_page(self, entry):
        """Clicks the sidebar entry at `entry` and waits until its page shows (light theme)."""
        self.click(entry)
        if not self.wait_page(entry):
            raise RuntimeError(f"the page of the sidebar entry at {entry} did not show")

    def skip_tour_and_open_fix(self):
        self.skip_tour()
        self.open_page(SIDEBAR_FIX)

    def run_first_tile(self, runs_before):
        """Presses 1 on the fix page and waits until the service has had one more `fix` call and the page has
        asked for the history again, as it does when a run has ended."""
        histories = self.methods().count("report")
        self.key("1")
        return wait_for(lambda: self.methods().count("fix") > runs_before and
                        self.methods().count("report") > histories, 15) is not None

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.service.stop()
        self.err.close()

    def errors(self):
        with open(os.path.join(self.home, "app.err")) as f:
            return f.read()

    def remove(self):
        shutil.rmtree(self.home, ignore_errors=True)
