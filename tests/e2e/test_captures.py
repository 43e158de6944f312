"""The three captures of the real program on Xvfb + openbox, driven by hot keys, the mouse and
the menu as a user drives them, and judged by the pixels the view then shows on the screen."""
import io
import os
import re
import resource
import select
import subprocess

from PIL import Image, ImageChops

import qh_e2e
from qh_e2e import E2ETestCase

BLACK = (0, 0, 0)
GREY = (128, 128, 128)


def pattern_pixel(x, y, seed):
    """The colour tests/e2e/tools/pattern_window.cpp gives the pixel (x, y) of its window."""
    return ((x * 3 + y * 7 + seed * 40) & 255, (x * 11 + y * 5 + seed * 90) & 255,
            ((x ^ y) * 13 + seed * 20) & 255)


def pattern_image(width, height, seed):
    image = Image.new("RGB", (width, height))
    image.putdata([pattern_pixel(x, y, seed) for y in range(height) for x in range(width)])
    return image


def crop(shot, x, y, width, height):
    return shot.crop((x, y, x + width, y + height))


def same(a, b):
    return a.size == b.size and ImageChops.difference(a, b).getbbox() is None


def clipboard_targets():
    out = subprocess.run(["xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"],
                         capture_output=True, timeout=10, check=False).stdout
    return out.decode(errors="replace").split()


def clipboard_picture(target):
    """The clipboard's picture as another program pastes it, in the given type."""
    out = subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"],
                         capture_output=True, timeout=10, check=False).stdout
    try:
        return Image.open(io.BytesIO(out)).convert("RGB")
    except Exception:  # nothing there yet, or not a picture
        return None


def frame_of(window_id):
    """The window manager's frame around a window: the ancestor that is a child of the root."""
    current = window_id
    while True:
        out = qh_e2e.run("xwininfo", "-tree", "-id", str(current)).stdout
        parent_line = next(line for line in out.splitlines() if "Parent window id:" in line)
        if "(the root window)" in parent_line:
            return current
        current = int(parent_line.split(":")[1].split()[0], 16)


def outer_rect(window_id):
    """Outer rectangle of a child of the root, its X border included."""
    out = qh_e2e.run("xwininfo", "-id", str(window_id)).stdout
    values = {}
    for line in out.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    border = int(values["Border width"])
    return (int(values["Absolute upper-left X"]) - border, int(values["Absolute upper-left Y"]) - border,
            int(values["Width"]) + 2 * border, int(values["Height"]) + 2 * border)


def lock_is_on(name):
    """Whether a keyboard lock, as `xset q` names it ("Num Lock", "Caps Lock"), is on."""
    found = re.search(name + r":\s+(on|off)", qh_e2e.run("xset", "q").stdout)
    assert found, f"xset q tells nothing of {name}"
    return found.group(1) == "on"


def set_lock(key, name, on):
    if lock_is_on(name) != on:
        qh_e2e.run("xdotool", "key", key)
    qh_e2e.wait_for(lambda: lock_is_on(name) == on, what=f"{name} {'on' if on else 'off'}")


class PatternWindow:
    def __init__(self, x, y, width, height, seed):
        self.rect = (x, y, width, height)
        self.seed = seed
        self.process = subprocess.Popen(
            [os.path.join(qh_e2e.BIN_DIR, "qh-pattern-window"), str(x), str(y), str(width),
             str(height), str(seed)], stdout=subprocess.PIPE, text=True)
        shown, _, _ = select.select([self.process.stdout], [], [], 10)
        assert shown and self.process.stdout.readline().strip() == "ready", "no pattern window"

    def image(self):
        return pattern_image(self.rect[2], self.rect[3], self.seed)

    def close(self):
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()


class Terminal:
    """An xterm with a title of its own, placed by the window manager (so it has a frame)."""

    def __init__(self, title, geometry):
        # No shell: nothing prints into it after it is up, so its pixels stay as they are.
        self.process = subprocess.Popen(["xterm", "-T", title, "-geometry", geometry,
                                         "-bg", "white", "-fg", "black", "-e", "sleep", "600"])
        self.window = qh_e2e.wait_for(lambda: qh_e2e.windows_named(title), what=title)[0]

    def close(self):
        self.process.kill()
        self.process.wait()


class CapturesTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.helpers = []

    def tearDown(self):
        super().tearDown()
        for helper in self.helpers:
            helper.close()

    def pattern(self, *args):
        window = PatternWindow(*args)
        self.helpers.append(window)
        return window

    def start_program(self, preexec_fn=None):
        # A pattern in the top-left corner of the screen, which is what the view shows of a
        # full-screen picture, and one that the main window covers (it opens centred).
        self.corner = self.pattern(0, 0, 300, 200, 1)
        self.hidden = self.pattern(620, 320, 100, 100, 2)
        self.program_copy = self.program()
        self.window = self.program_copy.start(preexec_fn=preexec_fn)
        return self.window

    def window_xy(self):
        x, y, _, _ = qh_e2e.window_geometry(self.window)
        return x, y

    def wait_for_view(self, picture_top_left, what):
        """Waits until the view shows a picture whose top-left corner is the given image, and
        returns the screenshot and the view's top-left corner on the screen."""
        return qh_e2e.wait_for_view(self.window, picture_top_left, what)

    def full_screen_capture(self):
        qh_e2e.run("xdotool", "key", "F10")
        shot, view = self.wait_for_view(self.corner.image(), "the full-screen picture in the view")
        x, y = self.window_xy()
        self.view_offset = (view[0] - x, view[1] - y)
        return shot, view

    def view_origin(self):
        x, y = self.window_xy()
        return x + self.view_offset[0], y + self.view_offset[1]

    def overlay_windows(self):
        windows = qh_e2e.run("xdotool", "search", "--onlyvisible", "--pid",
                             str(self.program_copy.process.pid), check=False).stdout.split()
        return [int(w) for w in windows if int(w) != self.window]

    def test_full_screen_key_puts_the_screen_without_the_main_window_into_the_view(self):
        self.start_program()
        before = qh_e2e.screenshot()
        hx, hy, hw, hh = self.hidden.rect
        self.assertFalse(same(crop(before, hx, hy, hw, hh), self.hidden.image()),
                         "the main window should cover the second pattern")

        shot, (vx, vy) = self.full_screen_capture()
        self.assertTrue(same(crop(shot, vx, vy, 300, 200), self.corner.image()))
        # What the main window covered is in the picture, the main window is not.
        self.assertTrue(same(crop(shot, vx + hx, vy + hy, hw, hh), self.hidden.image()))
        self.assertIn(self.window, qh_e2e.windows_named("青禾影匠"))  # visible again

    def test_a_file_size_limit_does_not_end_the_program_at_its_first_capture(self):
        # ulimit -f 4: the screen's shared memory is larger than that.
        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE,
                               (4096, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
        self.start_program(limit)
        self.full_screen_capture()
        self.assertIsNone(self.program_copy.process.poll(), "the program ended")

    def test_full_screen_key_captures_with_num_lock_or_caps_lock_on(self):
        self.start_program()
        for seed, (key, name) in enumerate((("Num_Lock", "Num Lock"), ("Caps_Lock", "Caps Lock")),
                                           start=3):
            with self.subTest(name):
                # A new pattern in the corner: only a new capture shows it in the view.
                self.corner.close()
                self.helpers.remove(self.corner)
                self.corner = self.pattern(0, 0, 300, 200, seed)
                set_lock(key, name, True)
                try:
                    self.full_screen_capture()
                finally:
                    set_lock(key, name, False)

    def test_window_key_captures_the_active_window_with_its_frame(self):
        self.start_program()
        self.full_screen_capture()
        terminal = Terminal("qh-e2e-term", "8x3+40+320")
        self.helpers.append(terminal)
        term_window = terminal.window
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(term_window))
        fx, fy, fw, fh = outer_rect(frame_of(term_window))
        self.assertLess(fw, 150)  # left of the view's built-in picture, so the edges show
        # Once the window manager has drawn the frame as active, the terminal stays as it is.
        before = qh_e2e.settled_screenshot()
        expected = crop(before, fx, fy, fw, fh)

        qh_e2e.run("xdotool", "key", "F11")
        shot, (vx, vy) = self.wait_for_view(expected, "the xterm in the view")
        self.assertEqual((vx, vy), self.view_origin())
        # The picture ends where the frame ends: the view's black background follows.
        self.assertEqual({shot.getpixel((vx + fw, vy + row)) for row in range(fh)}, {BLACK})
        self.assertEqual({shot.getpixel((vx + col, vy + fh)) for col in range(fw)}, {BLACK})

    def test_region_key_freezes_the_screen_and_a_drag_takes_the_inside_of_the_frame(self):
        self.start_program()
        for start, end in (((100, 100), (204, 154)), ((204, 154), (100, 100))):
            # A whole screen in the view covers the animated built-in picture, so nothing on
            # the screen moves while the overlay freezes it.
            self.full_screen_capture()
            qh_e2e.run("xdotool", "mousemove", "1000", "1000")
            before = qh_e2e.settled_screenshot()
            qh_e2e.run("xdotool", "key", "F12")
            overlay = qh_e2e.wait_for(self.overlay_windows, what="the selection overlay")[0]
            info = qh_e2e.run("xwininfo", "-id", str(overlay)).stdout
            self.assertIn("Override Redirect State: yes", info)  # no frame, no task-bar entry
            self.assertEqual(qh_e2e.window_geometry(overlay), (0, 0, 1920, 1080))
            # It shows the frozen screen: the same pixels as before it came.
            qh_e2e.wait_for(lambda: same(qh_e2e.screenshot(), before), interval=0.2,
                            what="the overlay to show the frozen screen")

            qh_e2e.run("xdotool", "mousemove", *map(str, start), "mousedown", "1")
            qh_e2e.run("xdotool", "mousemove", "150", "130", "mousemove", *map(str, end))
            dragging = qh_e2e.wait_for(
                lambda: (lambda shot: shot if shot.getpixel((203, 153)) == GREY else None)(
                    qh_e2e.screenshot()), interval=0.2, what="the frame at the drag's end")
            # The frame covers columns 100..203 and rows 100..153: each edge two pixels
            # wide, with the frozen screen right inside it.
            edges = {"left": [(100, 120), (101, 120)], "right": [(202, 120), (203, 120)],
                     "top": [(150, 100), (150, 101)], "bottom": [(150, 152), (150, 153)],
                     "corners": [(100, 100), (203, 100), (100, 153), (203, 153)]}
            for edge, points in edges.items():
                for point in points:
                    self.assertEqual(dragging.getpixel(point), GREY, (edge, point))
            for point in ((102, 102), (102, 120), (201, 120), (150, 102), (150, 151), (201, 151)):
                self.assertEqual(dragging.getpixel(point), before.getpixel(point), point)
            qh_e2e.run("xdotool", "mouseup", "1")

            expected = crop(before, 102, 102, 100, 50)
            shot, (vx, vy) = self.wait_for_view(expected, "the region in the view")
            self.assertEqual((vx, vy), self.view_origin())
            self.assertEqual({shot.getpixel((vx + 100, vy + row)) for row in range(50)}, {BLACK})
            self.assertEqual({shot.getpixel((vx + col, vy + 50)) for col in range(100)}, {BLACK})
            qh_e2e.wait_for(lambda: not self.overlay_windows(), what="the overlay to go")

        # The right button cancels: the overlay goes, the picture stays.
        view_before = crop(qh_e2e.screenshot(), *self.view_origin(), 100, 50)
        qh_e2e.run("xdotool", "key", "F12")
        qh_e2e.wait_for(self.overlay_windows, what="the selection overlay")
        qh_e2e.run("xdotool", "mousemove", "300", "300", "click", "3")
        qh_e2e.wait_for(lambda: not self.overlay_windows(), what="the overlay to go")
        # Once the overlay has gone the view is drawn again: with the picture it had.
        qh_e2e.wait_for(
            lambda: same(crop(qh_e2e.screenshot(), *self.view_origin(), 100, 50), view_before),
            interval=0.2, what="the view to show the picture it had")

    def test_escape_cancels_the_region_selection_as_the_right_button_does(self):
        self.start_program()
        self.full_screen_capture()
        view_before = crop(qh_e2e.screenshot(), *self.view_origin(), 100, 50)
        # Another program's window has the keyboard when the selection begins.
        terminal = Terminal("keyboard-holder", "40x10+1400+700")
        self.helpers.append(terminal)
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(terminal.window))
        for dragging in (False, True):
            qh_e2e.run("xdotool", "key", "F12")
            qh_e2e.wait_for(self.overlay_windows, what="the selection overlay")
            qh_e2e.run("xdotool", "mousemove", "100", "100")
            if dragging:
                qh_e2e.run("xdotool", "mousedown", "1", "mousemove", "300", "250")
            qh_e2e.run("xdotool", "key", "Escape")
            qh_e2e.wait_for(lambda: not self.overlay_windows(), what="Esc to end the selection")
            if dragging:
                qh_e2e.run("xdotool", "mouseup", "1")
            # Nothing was captured: the view keeps the picture it had, and the main window is
            # back on the screen.
            qh_e2e.wait_for(
                lambda: same(crop(qh_e2e.screenshot(), *self.view_origin(), 100, 50),
                             view_before),
                interval=0.2, what="the view to show the picture it had")
            self.assertIn(self.window, qh_e2e.visible_windows(self.program_copy.process.pid))

    def test_every_capture_is_on_the_clipboard_as_png_and_bmp_in_the_screens_pixels(self):
        self.start_program()
        # Full screen: the picture under the main window, too, as the capture saw it.
        self.full_screen_capture()
        shot = qh_e2e.wait_for(lambda: clipboard_picture("image/png"),
                               what="the full-screen picture on the clipboard")
        self.assertEqual(shot.size, (1920, 1080))
        self.assertTrue(same(crop(shot, 0, 0, 300, 200), self.corner.image()))
        self.assertTrue(same(crop(shot, *self.hidden.rect), self.hidden.image()))
        self.assertIn("image/png", clipboard_targets())
        self.assertIn("image/bmp", clipboard_targets())
        self.assertTrue(same(clipboard_picture("image/bmp"), shot))

        # A region: exactly the inside of the frame.
        qh_e2e.run("xdotool", "mousemove", "1000", "1000")
        before = qh_e2e.settled_screenshot()
        qh_e2e.run("xdotool", "key", "F12")
        qh_e2e.wait_for(self.overlay_windows, what="the selection overlay")
        qh_e2e.run("xdotool", "mousemove", "100", "100", "mousedown", "1")
        qh_e2e.run("xdotool", "mousemove", "150", "130", "mousemove", "204", "154")
        qh_e2e.run("xdotool", "mouseup", "1")
        expected = crop(before, 102, 102, 100, 50)
        qh_e2e.wait_for(lambda: (lambda p: p is not None and same(p, expected))(
            clipboard_picture("image/png")), what="the region on the clipboard")
        self.assertTrue(same(clipboard_picture("image/bmp"), expected))

        # It stays pasteable while another program has the keyboard.
        terminal = Terminal("paste-target", "40x10+1400+700")
        self.helpers.append(terminal)
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(terminal.window))
        self.assertTrue(same(clipboard_picture("image/png"), expected))

    def test_window_capture_from_the_menu_takes_the_main_window_itself(self):
        self.start_program()
        self.full_screen_capture()
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(self.window))
        qh_e2e.run("xdotool", "mousemove", "1900", "1000")
        fx, fy, fw, fh = outer_rect(frame_of(self.window))
        # The full screen in the view hides the animated picture: the window comes to rest.
        before = qh_e2e.settled_screenshot()

        x, y = self.window_xy()
        qh_e2e.run("xdotool", "mousemove", str(x + 25), str(y + 10), "click", "1")
        pid = self.program_copy.process.pid
        qh_e2e.wait_for(lambda: qh_e2e.menus(pid, self.window), what="the first menu")
        # Away from the menu bar, so no item is highlighted when the window is captured.
        qh_e2e.run("xdotool", "mousemove", "1900", "1000")
        for _ in range(4):  # 开始录象, 播放录象, 全屏截图, 窗口截图 (the separator is skipped)
            qh_e2e.run("xdotool", "key", "Down")
        qh_e2e.run("xdotool", "key", "Return")

        view_w, view_h = 784, 487
        expected = crop(before, fx, fy, min(fw, view_w), min(fh, view_h))
        shot, (vx, vy) = self.wait_for_view(expected, "the main window in its own view")
        self.assertEqual((vx, vy), self.view_origin())


if __name__ == "__main__":
    qh_e2e.main()
