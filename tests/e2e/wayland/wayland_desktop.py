"""A headless GNOME desktop for end-to-end tests (scripts/wayland-desktop), the program run on it
as the desktop's user, and the shell's Eval to find windows and to drive a virtual pointer and
keyboard, as a user's mouse and keys would."""
import ast
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from qh_e2e import wait_for  # noqa: E402  (the X11 tests' helpers, one folder up)

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "wayland-desktop")
BUILD_DIR = os.environ.get("QH_BUILD_DIR", os.path.join(ROOT, "build"))
BIN_DIR = os.path.join(BUILD_DIR, "bin")
TITLE = "青禾影匠   "


# Clutter's virtual devices, made once per desktop and kept in the shell's global object.
_DEVICES_JS = """
const Clutter = imports.gi.Clutter;
const GLib = imports.gi.GLib;
if (!globalThis.qhPointer) {
  const seat = Clutter.get_default_backend().get_default_seat();
  globalThis.qhPointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
  globalThis.qhKeyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
}
"""


class GnomeDesktop:
    """One desktop of its own: state folder, socket and bus apart from any other."""

    kind = "gnome"  # what scripts/wayland-desktop starts

    def __init__(self, size="1280x720", xwayland=False):
        self.state = tempfile.mkdtemp(prefix="qinghe-wl-")
        self.env = dict(os.environ, QH_WL_STATE=self.state, QH_WL_SIZE=size,
                        QH_WL_SOCKET=f"wayland-qinghe-{os.getpid()}",
                        QH_WL_XWAYLAND="1" if xwayland else "0")
        self.width, self.height = (int(v) for v in size.split("x"))
        self.processes = []

    def start(self):
        result = subprocess.run([SCRIPT, "start", self.kind], env=self.env, capture_output=True,
                                text=True, timeout=180)
        if result.returncode != 0:
            raise AssertionError(f"the {self.kind} desktop did not start:\n" + result.stderr)
        # What the desktop says of itself (env.list): its user, runtime folder, restore token.
        self.facts = {}
        with open(os.path.join(self.state, "env.list"), encoding="utf-8") as f:
            for line in f:
                key, _, value = line.rstrip("\n").partition("=")
                self.facts[key] = value
        self.uid, self.gid = int(self.facts["QH_WL_UID"]), int(self.facts["QH_WL_GID"])
        self.runtime = self.facts["XDG_RUNTIME_DIR"]

    def stop(self):
        for p in self.processes:
            if p.poll() is None:
                p.kill()
                p.wait(timeout=10)
        subprocess.run([SCRIPT, "stop"], env=self.env, capture_output=True, timeout=60)
        shutil.rmtree(self.state, ignore_errors=True)

    def command(self, *args, extra_env=None):
        """The command line that runs args as the desktop's user in its environment."""
        env_args = [f"{k}={v}" for k, v in (extra_env or {}).items()]
        return [SCRIPT, "run", "env", *env_args, *args]

    def run(self, *args, timeout=30, extra_env=None):
        return subprocess.run(self.command(*args, extra_env=extra_env), env=self.env,
                              capture_output=True, text=True, timeout=timeout)

    def spawn(self, *args, cwd=None, extra_env=None):
        p = subprocess.Popen(self.command(*args, extra_env=extra_env), env=self.env, cwd=cwd,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.processes.append(p)
        return p

    def own(self, path):
        """Gives a file or folder (and what it holds) to the desktop's user."""
        for folder, dirs, files in os.walk(path):
            os.chown(folder, self.uid, self.gid)
            for name in files:
                os.chown(os.path.join(folder, name), self.uid, self.gid)

    # -- the shell -------------------------------------------------------------------------
    def eval(self, script):
        """Runs JavaScript in the shell; returns what its last expression gives (a string)."""
        result = self.run("gdbus", "call", "--session", "--dest", "org.gnome.Shell",
                          "--object-path", "/org/gnome/Shell", "--method",
                          "org.gnome.Shell.Eval", script)
        out = result.stdout.strip()
        if result.returncode != 0 or not out.startswith("(true, "):
            raise AssertionError(f"the shell refused {script!r}: {out} {result.stderr}")
        # (true, '<JSON of the value>'), the string in GVariant's quoting.
        return json.loads(ast.literal_eval(out[len("(true, "):-1]))

    def x11_environment(self):
        """DISPLAY and XAUTHORITY of the desktop's XWayland (started with xwayland=True)."""
        return {name: self.eval(f"imports.gi.GLib.getenv('{name}')")
                for name in ("DISPLAY", "XAUTHORITY")}

    def windows(self):
        """The shell's windows, bottom to top: dicts of title, x, y, width, height (the frame),
        client_x, client_y (where the client area begins: below a title bar the shell draws
        for an X11 window) and focus."""
        listing = self.eval(
            "JSON.stringify(global.get_window_actors().map(a => { const w = a.meta_window;"
            " const r = w.get_frame_rect(); const c = w.frame_rect_to_client_rect(r);"
            " return {title: w.get_title() || '', x: r.x, y: r.y, width: r.width,"
            " height: r.height, client_x: c.x, client_y: c.y, focus: w.has_focus()}; }))")
        return json.loads(listing) if listing else []

    def window_titled(self, title):
        return next((w for w in self.windows() if w["title"] == title), None)

    def move_window(self, title, x, y):
        """Moves the window with this title so that its frame's top-left corner is at x, y."""
        self.eval("const w = global.get_window_actors().map(a => a.meta_window)"
                  f".find(w => w.get_title() === {json.dumps(title)});"
                  f" if (w) w.move_frame(true, {x}, {y}); ''")
        wait_for(lambda: (lambda w: w and (w["x"], w["y"]) == (x, y))(self.window_titled(title)),
                 what="the window in its place")

    def _devices(self, script):
        self.eval(_DEVICES_JS + script + "; ''")

    def move_pointer(self, x, y):
        self._devices(f"qhPointer.notify_absolute_motion(GLib.get_monotonic_time(), {x}, {y})")

    def button(self, pressed, button=1):
        state = "PRESSED" if pressed else "RELEASED"
        self._devices(f"qhPointer.notify_button(GLib.get_monotonic_time(), {button},"
                      f" Clutter.ButtonState.{state})")

    def click(self, x, y, button=1):
        self.move_pointer(x, y)
        self.button(True, button)
        self.button(False, button)

    def drag(self, start, end):
        self.move_pointer(*start)
        self.button(True)
        self.move_pointer((start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
        self.move_pointer(*end)
        self.button(False)

    def key(self, keyval_name):
        """Presses and releases a key given by its keysym name (Down, Return, F10...)."""
        self._devices(f"const k = Clutter.KEY_{keyval_name};"
                      " qhKeyboard.notify_keyval(GLib.get_monotonic_time(), k,"
                      " Clutter.KeyState.PRESSED);"
                      " qhKeyboard.notify_keyval(GLib.get_monotonic_time(), k,"
                      " Clutter.KeyState.RELEASED)")

    def screenshot(self, path):
        """The screen as the shell shows it, written by the shell itself into path (PNG)."""
        target = os.path.join(self.runtime, f"qh-shot-{time.monotonic_ns()}.png")
        done = target + ".done"
        self.eval("const Gio = imports.gi.Gio; const Shell = imports.gi.Shell;"
                  f" const stream = Gio.File.new_for_path('{target}').replace(null, false, 0, null);"
                  " new Shell.Screenshot().screenshot(false, stream, (o, res) => {"
                  " o.screenshot_finish(res); stream.close(null);"
                  f" imports.gi.GLib.file_set_contents('{done}', 'done'); }}); ''")
        wait_for(lambda: os.path.exists(done), what="the shell's screenshot")
        os.remove(done)
        shutil.move(target, path)
