"""Captures in a Wayland session: the real program on a headless GNOME desktop (its own Qt
Wayland plugin, chosen by Qt itself), driven with a virtual pointer and keyboard, saving BMP
files automatically. A full-screen pattern window is what the screen shows; each saved picture
must equal the pattern where the capture took it from (also with the program forced onto
XWayland, where an X11 grab would be black), and where no portal answers the capture must say so
and save nothing."""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

import wayland_desktop
from wayland_desktop import BIN_DIR, TITLE, wait_for

PICTURES = "截屏文件"
SEED = 3


def pattern_image(width, height, seed):
    """What qh-wayland-pattern-window shows, computed here on its own."""
    image = Image.new("RGB", (width, height))
    image.putdata([((x * 3 + y * 7 + seed * 40) & 255, (x * 11 + y * 5 + seed * 90) & 255,
                    ((x ^ y) * 13 + seed * 20) & 255)
                   for y in range(height) for x in range(width)])
    return image


def saved_pictures(folder):
    try:
        return sorted(n for n in os.listdir(folder) if n.endswith(".bmp"))
    except FileNotFoundError:
        return []


class WaylandCapturesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # With XWayland, for the program forced onto X11 inside the Wayland session.
        cls.desktop = wayland_desktop.GnomeDesktop(xwayland=True)
        try:
            cls.desktop.start()
        except BaseException:
            cls.desktop.stop()
            raise
        cls.screen = pattern_image(cls.desktop.width, cls.desktop.height, SEED)
        cls.pattern = cls.desktop.spawn(os.path.join(BIN_DIR, "qh-wayland-pattern-window"),
                                        str(SEED))
        shown, _, _ = select.select([cls.pattern.stdout], [], [], 30)
        line = cls.pattern.stdout.readline().decode().strip() if shown else ""
        size = f"{cls.desktop.width}x{cls.desktop.height}"
        if line != f"ready {size}":
            cls.desktop.stop()
            raise AssertionError(f"no full-screen pattern window: {line!r}")

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qinghe-wl-e2e-")
        os.chmod(self.folder, 0o755)
        shutil.copy2(os.path.join(BIN_DIR, "qinghe"), self.folder)
        self.pictures = os.path.join(self.folder, PICTURES)
        with open(os.path.join(self.folder, "config.ini"), "w", encoding="utf-8") as f:
            f.write(f"[Save]\nMethod=auto\nPath={self.pictures}\nMode=bmp\n")
        self.desktop.own(self.folder)
        self.program = None

    def tearDown(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait(timeout=10)
        wait_for(lambda: self.desktop.window_titled(TITLE) is None, timeout=10,
                 what="the main window to go")
        shutil.rmtree(self.folder, ignore_errors=True)

    def start_program(self, extra_env=None):
        # Without window decorations the window's frame is its client area, so the menu bar
        # is at a known place; the rest is what Qt picks in a Wayland session by itself.
        env = {"QT_WAYLAND_DISABLE_WINDOWDECORATION": "1"}
        env.update(extra_env or {})
        self.program = self.desktop.spawn(os.path.join(self.folder, "qinghe"), cwd=self.folder,
                                          extra_env=env)
        wait_for(self.main_window, timeout=30, what="the main window")
        # Where the compositor puts it varies; the tests want the screen's left part free.
        self.desktop.move_window(TITLE, 400, 60)
        return self.main_window()

    def main_window(self):
        if self.program.poll() is not None:
            raise AssertionError("the program ended: " + self.program.stdout.read().decode())
        window = self.desktop.window_titled(TITLE)
        return window if window and window["focus"] else None

    def choose_capture_item(self, downs):
        """Opens 捕获操作 with a click on the menu bar and takes the item `downs` rows down."""
        window = self.main_window()
        before = len(self.desktop.windows())
        self.desktop.click(window["client_x"] + 20, window["client_y"] + 10)
        wait_for(lambda: len(self.desktop.windows()) > before, what="the first menu")
        for _ in range(downs):
            self.desktop.key("Down")
        self.desktop.key("Return")

    def saved_picture(self):
        width, height = wait_for(lambda: self._saved_size(), timeout=30, what="a saved picture")
        [name] = saved_pictures(self.pictures)
        with Image.open(os.path.join(self.pictures, name)) as saved:
            self.assertEqual(saved.format, "BMP")
            return saved.convert("RGB")

    def _saved_size(self):
        names = saved_pictures(self.pictures)
        if len(names) != 1:
            return None
        path = os.path.join(self.pictures, names[0])
        try:
            with Image.open(path) as image:
                image.load()
                return image.size
        except (OSError, SyntaxError):
            return None  # still being written

    def screen_pixel(self, x, y):
        shot = os.path.join(self.folder, "pixel.png")
        self.desktop.screenshot(shot)
        with Image.open(shot) as screen:
            return screen.convert("RGB").getpixel((x, y))

    @staticmethod
    def is_grey(pixel):
        return max(pixel) - min(pixel) < 16

    def assert_same(self, picture, expected, what):
        self.assertEqual(picture.size, expected.size, what)
        if picture.tobytes() != expected.tobytes():
            differing = sum(1 for a, b in zip(picture.getdata(), expected.getdata()) if a != b)
            self.fail(f"{what}: {differing} pixels differ")

    def test_full_screen_capture_is_the_screen_in_device_pixels(self):
        self.start_program()
        self.choose_capture_item(3)  # 全屏截图
        picture = self.saved_picture()
        # The main window hides for the shot, the pattern covers the whole screen.
        self.assert_same(picture, self.screen, "the full-screen picture")
        wait_for(self.main_window, what="the main window back")

    def test_the_command_line_capture_a_desktop_shortcut_runs_takes_the_screen(self):
        # Without hot keys on Wayland, a shortcut of the desktop runs this; the running program
        # takes the picture.
        self.start_program()
        asked = self.desktop.run(os.path.join(self.folder, "qinghe"), "--capture", "screen",
                                 extra_env={"QT_WAYLAND_DISABLE_WINDOWDECORATION": "1"})
        self.assertEqual(asked.returncode, 0, asked.stdout + asked.stderr)
        self.assert_same(self.saved_picture(), self.screen, "the full-screen picture")

    def test_region_is_chosen_on_the_frozen_screen_as_on_x11(self):
        window = self.start_program()
        self.choose_capture_item(5)  # 选取截图
        size = (self.desktop.width, self.desktop.height)
        wait_for(lambda: any(w["title"] != TITLE and (w["width"], w["height"]) == size
                             and w["focus"] for w in self.desktop.windows()),
                 what="the overlay over the whole screen")
        # Left of the main window, away from the menu that was just open.
        self.assertGreaterEqual(window["x"], 240)
        start, end = (20, 150), (224, 404)
        self.desktop.drag(start, end)
        picture = self.saved_picture()
        # The 2-pixel frame is not part of the picture.
        expected = self.screen.crop((start[0] + 2, start[1] + 2, end[0] - 2, end[1] - 2))
        self.assert_same(picture, expected, "the region")

    def test_on_xwayland_the_capture_still_shows_the_wayland_windows(self):
        # An X11 grab there would be black wherever a Wayland window is: here, everywhere but
        # the main window, which the capture hides.
        env = {"QT_QPA_PLATFORM": "xcb"}
        env.update(self.desktop.x11_environment())
        self.start_program(env)
        self.choose_capture_item(3)  # 全屏截图
        self.assert_same(self.saved_picture(), self.screen, "the full-screen picture")

    def test_window_capture_is_the_window_chosen_in_the_portals_dialog(self):
        window = self.start_program()
        shot = os.path.join(self.folder, "before.png")
        self.desktop.screenshot(shot)
        # The menu bar and the toolbar: what of the window stands still (the view animates).
        with Image.open(shot) as screen:
            bars = screen.convert("RGB").crop((window["x"], window["y"],
                                               window["x"] + window["width"], window["y"] + 56))
        self.choose_capture_item(4)  # 窗口截图
        dialog = wait_for(lambda: next((w for w in self.desktop.windows()
                                        if w["title"] == "Screenshot" and w["focus"]), None),
                          timeout=30, what="the portal's dialog")
        # GNOME 43's dialog, 500 x 400: "Grab the current window" (the window in front before
        # the dialog: ours), "Take Screenshot", and on its second page, once the shot is taken,
        # "Share" (where the first page's blue button was, a grey "Options…" now stands).
        self.assertEqual((dialog["width"], dialog["height"]), (500, 400))
        self.desktop.click(dialog["x"] + 53, dialog["y"] + 146)
        self.desktop.click(dialog["x"] + 409, dialog["y"] + 22)
        options_button = (dialog["x"] + 350, dialog["y"] + 22)
        wait_for(lambda: self.is_grey(self.screen_pixel(*options_button)), timeout=20,
                 interval=0.3, what="the dialog's second page")
        self.desktop.click(dialog["x"] + 453, dialog["y"] + 22)
        picture = self.saved_picture()
        self.assertEqual(picture.size, (window["width"], window["height"]))
        self.assert_same(picture.crop((0, 0, window["width"], 56)), bars,
                         "the window's menu bar and toolbar")

    def test_without_a_portal_the_capture_says_so_and_saves_nothing(self):
        # A session bus of its own, on which no portal runs nor can be started.
        bus_config = os.path.join(self.folder, "bus.conf")
        with open(bus_config, "w", encoding="utf-8") as f:
            f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration'
                    ' 1.0//EN" "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                    "<busconfig><type>session</type><listen>unix:path="
                    f"{self.folder}/bus</listen><policy context=\"default\">"
                    '<allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>'
                    '<allow own="*"/></policy></busconfig>\n')
        self.desktop.own(self.folder)
        bus = self.desktop.spawn("dbus-daemon", "--nofork", f"--config-file={bus_config}")
        wait_for(lambda: os.path.exists(os.path.join(self.folder, "bus")), what="the empty bus")
        try:
            self.start_program({"DBUS_SESSION_BUS_ADDRESS": f"unix:path={self.folder}/bus"})
            self.choose_capture_item(3)  # 全屏截图
            message = wait_for(lambda: next(
                (w for w in self.desktop.windows()
                 if w["title"] == "青禾影匠" and w["focus"]), None),
                timeout=30, what="the message box")
            self.assertEqual(saved_pictures(self.pictures), [])
            self.desktop.screenshot(os.path.join(self.folder, "message.png"))
            if os.environ.get("QH_KEEP_SHOTS"):
                shutil.copy(os.path.join(self.folder, "message.png"), os.environ["QH_KEEP_SHOTS"])
            self.desktop.key("Return")
            wait_for(lambda: self.desktop.window_titled("青禾影匠") is None,
                     what="the message box to close")
            wait_for(self.main_window, what="the main window back")
            self.assertEqual(saved_pictures(self.pictures), [])
            self.assertGreater(message["width"], 0)
        finally:
            bus.kill()
            bus.wait(timeout=10)


def main():
    if os.geteuid() != 0:
        print("skipped: the Wayland desktop starts as root (scripts/wayland-desktop)")
        sys.exit(77)
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
