"""Helpers for the end-to-end tests: the real program, started from a temporary copy of its
folder on the display that scripts/with-xvfb provides, driven with xdotool, and judged by X
window properties, files and pixels."""
import io
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from PIL import Image, ImageChops

BUILD_DIR = os.environ.get("QH_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
BIN_DIR = os.path.join(BUILD_DIR, "bin")
TITLE = "青禾影匠   "


def run(*args, check=True, timeout=30):
    return subprocess.run(list(args), check=check, timeout=timeout, capture_output=True, text=True)


def wait_for(predicate, timeout=10.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = predicate()
        if result:
            return result
        time.sleep(interval)
    raise AssertionError(f"timed out waiting for {what}")


def windows_named(name):
    result = run("xdotool", "search", "--onlyvisible", "--name", name, check=False)
    return [int(w) for w in result.stdout.split()]


def window_title(window_id):
    out = run("xprop", "-id", str(window_id), "_NET_WM_NAME").stdout
    # _NET_WM_NAME(UTF8_STRING) = "青禾影匠   "
    return out.split("=", 1)[1].strip().strip('"') if "=" in out else ""


def visible_windows(pid):
    out = run("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False).stdout
    return [int(w) for w in out.split()]


def window_name(window_id):
    out = run("xprop", "-id", str(window_id), "WM_NAME", check=False).stdout
    return out.split("=", 1)[1].strip().strip('"') if "=" in out else ""


def window_geometry(window_id, frame=False):
    args = ["xwininfo", "-id", str(window_id)] + (["-frame"] if frame else [])
    out = run(*args).stdout
    values = {}
    for line in out.splitlines():
        line = line.strip()
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            if line.startswith(key + ":"):
                values[key] = int(line.split(":")[1])
    return (values["Absolute upper-left X"], values["Absolute upper-left Y"],
            values["Width"], values["Height"])


def screenshot():
    """The whole screen as a PIL image (RGB)."""
    png = subprocess.run(["import", "-window", "root", "png:-"], check=True, timeout=30,
                         capture_output=True).stdout
    with Image.open(io.BytesIO(png)) as image:
        return image.convert("RGB")


def settled_screenshot(timeout=10.0):
    """The screen once it has stopped changing: two screenshots in a row alike. A window that
    was just shown or activated may still be redrawing its frame or its contents."""
    previous = [None]

    def settled():
        shot = screenshot()
        stable = previous[0] is not None and ImageChops.difference(shot, previous[0]).getbbox() is None
        previous[0] = shot
        return shot if stable else None
    return wait_for(settled, timeout=timeout, interval=0.2, what="the screen to settle")


def grab_probe(key):
    """Exit status of another client's grab of key: 0 free, 3 BadAccess."""
    return subprocess.run([os.path.join(BIN_DIR, "qh-grab-probe"), key],
                          capture_output=True, timeout=10).returncode


class ProgramCopy:
    """A temporary copy of the program's folder, so each test starts from a clean place."""

    def __init__(self, prepare=None):
        self.folder = tempfile.mkdtemp(prefix="qinghe-e2e-")
        shutil.copy2(os.path.join(BIN_DIR, "qinghe"), self.folder)
        if prepare:
            prepare(self.folder)
        self.process = None

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def start(self):
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        self.process = subprocess.Popen([self.path("qinghe")], cwd=self.folder, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.window = wait_for(lambda: self._main_window(), timeout=20, what="the main window")
        time.sleep(0.3)  # let the window manager finish placing it
        return self.window

    def _main_window(self):
        if self.process.poll() is not None:
            raise AssertionError("the program ended early: " + self.process.stdout.read().decode())
        for w in windows_named("青禾影匠"):
            if window_title(w) == TITLE:
                return w
        return None

    def wait_exit(self, timeout=10):
        return self.process.wait(timeout=timeout)

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class E2ETestCase(unittest.TestCase):
    def setUp(self):
        if not os.environ.get("DISPLAY"):
            raise AssertionError("no DISPLAY: run the end-to-end tests through scripts/with-xvfb")
        self.programs = []

    def tearDown(self):
        for p in self.programs:
            p.close()

    def program(self, prepare=None):
        p = ProgramCopy(prepare)
        self.programs.append(p)
        return p


def main():
    unittest.main(verbosity=2)
