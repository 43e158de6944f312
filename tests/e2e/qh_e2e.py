"""Helpers for the end-to-end tests: the real program, started from a temporary copy of its
folder on the display that scripts/with-xvfb provides, driven with xdotool, and judged by X
window properties, files and pixels."""
import ctypes
import io
import os
import pwd
import re
import shutil
import signal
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


def imagemagick(tool):
    """The command line of an ImageMagick tool ("import", "display", "convert"): `magick TOOL`
    with ImageMagick 7, the tool's own command with ImageMagick 6."""
    if shutil.which("magick"):
        return ["magick"] if tool == "convert" else ["magick", tool]
    for name in (tool + "-im6.q16", tool):
        if shutil.which(name):
            return [name]
    raise AssertionError(f"ImageMagick's {tool} is not installed (scripts/setup installs it)")


def screenshot():
    """The whole screen as a PIL image (RGB)."""
    png = subprocess.run(imagemagick("import") + ["-window", "root", "png:-"], check=True,
                         timeout=30, capture_output=True).stdout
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


def wait_for_picture(path, timeout=15):
    """Waits until path holds a whole picture that Pillow reads; returns its format."""
    def readable():
        try:
            with Image.open(path) as picture:
                picture.load()
                return picture.format
        except (OSError, SyntaxError, ValueError):
            return None
    return wait_for(readable, timeout=timeout, what=f"a readable picture in {path}")


def wait_managed(window_id, timeout=10):
    """Waits until the window manager has framed and placed the window: it is in the Normal
    state, has frame extents, and stays where it is between two looks."""
    last = [None]

    def placed():
        props = run("xprop", "-id", str(window_id), "WM_STATE", "_NET_FRAME_EXTENTS",
                    check=False).stdout
        if "window state: Normal" not in props or "_NET_FRAME_EXTENTS(CARDINAL) =" not in props:
            return False
        geometry = window_geometry(window_id)
        steady = geometry == last[0]
        last[0] = geometry
        return steady
    wait_for(placed, timeout=timeout, what="the window manager to place the window")


def menus(pid, main_window):
    """The program's visible windows besides its main window: its open menus."""
    return [w for w in visible_windows(pid) if w != main_window]


def use_menu_bar(pid, main_window, keys):
    """Opens the first menu of the main window's bar with a click and presses keys in it. Waits
    for the menu before the first key, and for the next menu after each Right."""
    run("xdotool", "windowactivate", "--sync", str(main_window))
    run("xdotool", "mousemove", "--window", str(main_window), "20", "10", "click", "1")
    shown = wait_for(lambda: menus(pid, main_window), what="the first menu")
    for key in keys:
        run("xdotool", "key", key)
        if key == "Right":
            before = shown
            shown = wait_for(lambda: (lambda now: now if now and now != before else None)(
                menus(pid, main_window)), what="the next menu")


def wait_for_view(window_id, picture_top_left, what, timeout=10):
    """Waits until the main window's view shows a picture whose top-left corner is the given
    image; returns the screenshot and the view's top-left corner on the screen."""
    width, height = picture_top_left.size
    expected = picture_top_left.tobytes()

    def found():
        shot = screenshot()
        x, y, _, _ = window_geometry(window_id)
        for top in range(y, y + 120):
            if shot.crop((x, top, x + width, top + height)).tobytes() == expected:
                return shot, (x, top)
        return None
    return wait_for(found, timeout=timeout, interval=0.2, what=what)


def grab_probe(key):
    """Exit status of another client's grab of key: 0 free, 3 BadAccess."""
    return subprocess.run([os.path.join(BIN_DIR, "qh-grab-probe"), key],
                          capture_output=True, timeout=10).returncode


PORTABLE_MARKER = "portable"


class ProgramCopy:
    """A temporary copy of the program's folder, so each test starts from a clean place. Like
    the build folder it holds the "portable" marker, so the program keeps its settings and files
    beside itself."""

    def __init__(self, prepare=None):
        self.folder = tempfile.mkdtemp(prefix="qinghe-e2e-")
        shutil.copy2(os.path.join(BIN_DIR, "qinghe"), self.folder)
        shutil.copy2(os.path.join(BIN_DIR, PORTABLE_MARKER), self.folder)
        if prepare:
            prepare(self.folder)
        self.process = None

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def environment(self, extra=None):
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env.update(extra or {})
        return env

    def start(self, env=None, args=(), preexec_fn=None):
        """Starts the program (with extra environment variables and arguments; preexec_fn runs
        in the child before the program, for limits) and waits for its main window."""
        self.process = subprocess.Popen([self.path("qinghe"), *args], cwd=self.folder,
                                        env=self.environment(env),
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        preexec_fn=preexec_fn)
        self.window = wait_for(lambda: self._main_window(), timeout=20, what="the main window")
        wait_managed(self.window)
        return self.window

    def _main_window(self):
        if self.process.poll() is not None:
            raise AssertionError("the program ended early: " + self.process.stdout.read().decode())
        for w in windows_named("青禾影匠"):
            if window_title(w) == TITLE:
                return w
        return None

    def run(self, *args, timeout=20):
        """Runs another start of the program's copy with arguments to its end."""
        return subprocess.run([self.path("qinghe"), *args], cwd=self.folder,
                              env=self.environment(), capture_output=True, text=True,
                              timeout=timeout)

    def wait_exit(self, timeout=10):
        return self.process.wait(timeout=timeout)

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class UnprivilegedUser:
    """An ordinary user account for tests that need one (created when missing; needs root),
    with a fresh empty home folder and runtime folder of its own for each test."""

    def __init__(self, name):
        if os.geteuid() != 0:
            raise AssertionError("run as root: the test needs an unprivileged user")
        try:
            pwd.getpwnam(name)
        except KeyError:
            subprocess.run(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", name],
                           check=True)
        self.name = name
        self.account = pwd.getpwnam(name)
        self.uid = self.account.pw_uid
        self.home = tempfile.mkdtemp(prefix="qinghe-e2e-home-")
        self.runtime = tempfile.mkdtemp(prefix="qinghe-e2e-runtime-")
        for folder in (self.home, self.runtime):
            os.chown(folder, self.uid, self.account.pw_gid)
            os.chmod(folder, 0o700)

    def in_home(self, *parts):
        return os.path.join(self.home, *parts)

    def start(self, *command, cwd=None):
        """Starts command as the user, without root's groups, in an environment of its own."""
        env = {"HOME": self.home, "USER": self.name, "LOGNAME": self.name, "PATH": "/usr/bin:/bin",
               "DISPLAY": os.environ["DISPLAY"], "XDG_RUNTIME_DIR": self.runtime,
               "LANG": "C.UTF-8"}
        return subprocess.Popen(list(command), env=env, cwd=cwd or self.home, user=self.uid,
                                group=self.account.pw_gid, extra_groups=[],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def remove_folders(self):
        shutil.rmtree(self.home, ignore_errors=True)
        shutil.rmtree(self.runtime, ignore_errors=True)


def window_of(process, title, timeout=20):
    """The visible window of process whose _NET_WM_NAME is title."""
    def found():
        if process.poll() is not None:
            raise AssertionError(f"the process ended early ({process.returncode}): "
                                 + process.stdout.read().decode())
        return next((w for w in visible_windows(process.pid) if window_title(w) == title), None)
    return wait_for(found, timeout=timeout, what=f"the window {title!r}")


PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    """Makes this test process the parent of every orphan among its descendants: a program's
    detached children (the player that 播放录象 starts, a recording run as a program) then stay
    within reach of end_descendants() instead of outliving the test on the shared display."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def descendants():
    """The process ids of every living descendant of this process."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The name in parentheses may hold spaces; the fields after it are fixed.
        fields = stat[stat.rfind(")") + 2:].split()
        if fields[0] != "Z":
            parents.setdefault(int(fields[1]), []).append(int(entry))
    found, queue = [], [os.getpid()]
    while queue:
        for child in parents.get(queue.pop(), []):
            found.append(child)
            queue.append(child)
    return found


def end_descendants(grace=5.0):
    """Ends every process this test started, detached ones included: SIGTERM first, SIGKILL for
    whatever is still there after the grace time; then reaps them all."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        pids = descendants()
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while pids and time.monotonic() < deadline:
            reap_orphans()
            pids = descendants()
            if pids:
                time.sleep(0.05)
        if not pids:
            break
    reap_orphans()


def reap_orphans():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def release_input():
    """Lets go of every mouse button and modifier a failed test may have left pressed, so the
    next test's clicks and keys mean what they say."""
    for button in ("1", "2", "3"):
        run("xdotool", "mouseup", button, check=False)
    run("xdotool", "keyup", "Shift_L", "Control_L", "Alt_L", "Super_L", check=False)


def screen_windows():
    """The windows on the screen: the viewable children of the root (the window manager's
    frames around client windows, and unframed windows such as menus and overlays)."""
    viewable = set(run("xdotool", "search", "--onlyvisible", "--name", "", check=False).stdout.split())
    children = run("xwininfo", "-root", "-children", check=False).stdout
    ids = re.findall(r"^\s+(0x[0-9a-f]+)", children, re.M)
    return {int(w, 16) for w in ids if str(int(w, 16)) in viewable}


class E2ETestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        become_subreaper()
        # What the bare display shows (the window manager's own windows): each test starts
        # from a screen that holds nothing more.
        cls.empty_screen = screen_windows()

    def setUp(self):
        if not os.environ.get("DISPLAY"):
            raise AssertionError("no DISPLAY: run the end-to-end tests through scripts/with-xvfb")
        self.programs = []
        release_input()
        # Every test starts from an empty screen: nothing of an earlier test is left on it.
        wait_for(lambda: screen_windows() <= self.empty_screen, timeout=10,
                 what="an empty screen")

    def tearDown(self):
        for p in self.programs:
            p.close()
        end_descendants()
        release_input()

    def program(self, prepare=None):
        p = ProgramCopy(prepare)
        self.programs.append(p)
        return p


def main():
    unittest.main(verbosity=2)
