"""Captures on scaled screens: Xft.dpi 192 as desktops set it for 200 %, Xft.dpi 144 and
QT_SCALE_FACTOR=1.5 for fractional scales. Qt then lays windows out in logical pixels, but
every capture is of the screen's device pixels: the same drag gives the same picture as at
100 %, and the frozen screen on the overlay is shown pixel for pixel."""
import os
import time

from PIL import Image, ImageChops

import qh_e2e
import test_recording
from qh_e2e import E2ETestCase
from test_captures import PatternWindow

PICTURES = "截屏文件"
GREY = (128, 128, 128)

SCALES = (
    # name, X resources, environment
    ("100 %", None, {}),
    ("Xft.dpi 192", "Xft.dpi: 192\n", {}),
    ("Xft.dpi 144", "Xft.dpi: 144\n", {}),
    ("QT_SCALE_FACTOR=1.5", None, {"QT_SCALE_FACTOR": "1.5"}),
)


def same(a, b):
    return a.size == b.size and ImageChops.difference(a, b).getbbox() is None


def x_resources():
    return qh_e2e.run("xrdb", "-query").stdout


def load_x_resources(text):
    if text:
        qh_e2e.subprocess.run(["xrdb", "-load", "-"], input=text, text=True, check=True,
                              timeout=30)
    else:
        qh_e2e.run("xrdb", "-remove")


def bmp_files(folder):
    return sorted(n for n in os.listdir(folder) if n.endswith(".bmp")) if os.path.isdir(folder) else []


def read_picture(path):
    with Image.open(path) as picture:
        return picture.convert("RGB")


class ScaledScreensTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.resources_before = x_resources()
        self.pattern = PatternWindow(0, 0, 600, 400, 4)

    def tearDown(self):
        super().tearDown()
        self.pattern.close()
        load_x_resources(self.resources_before)

    def start_at(self, resources, env):
        load_x_resources(self.resources_before + (resources or ""))

        def automatic_bmp(folder):
            with open(os.path.join(folder, "config.ini"), "w", encoding="utf-8") as f:
                f.write(f"[Save]\nMethod=auto\nPath={os.path.join(folder, PICTURES)}\nMode=bmp\n")
        program = self.program(automatic_bmp)
        window = program.start(env)
        # Out of the way: the screen then shows the pattern and nothing that moves.
        qh_e2e.run("xdotool", "windowminimize", "--sync", str(window))
        return program

    def next_picture(self, program, taken):
        folder = program.path(PICTURES)
        name = qh_e2e.wait_for(lambda: next((n for n in bmp_files(folder) if n not in taken), None),
                               what="the automatically saved picture")
        taken.add(name)
        path = os.path.join(folder, name)
        qh_e2e.wait_for_picture(path)
        return read_picture(path)

    def overlay(self, program):
        windows = qh_e2e.visible_windows(program.process.pid)
        return next((w for w in windows
                     if "Override Redirect State: yes" in qh_e2e.run("xwininfo", "-id", str(w)).stdout),
                    None)

    def test_every_scale_captures_the_device_pixels_that_were_dragged(self):
        for name, resources, env in SCALES:
            with self.subTest(name):
                program = self.start_at(resources, env)
                # The next scale needs a program of its own: a second start would only hand
                # its request to this one.
                self.addCleanup(program.close)
                taken = set()
                screen = qh_e2e.settled_screenshot()

                qh_e2e.run("xdotool", "key", "F10")
                self.assertTrue(same(self.next_picture(program, taken), screen),
                                "the whole screen at its full size in device pixels")

                qh_e2e.run("xdotool", "mousemove", "1000", "700")
                qh_e2e.run("xdotool", "key", "F12")
                overlay = qh_e2e.wait_for(lambda: self.overlay(program), what="the overlay")
                self.assertEqual(qh_e2e.window_geometry(overlay), (0, 0) + screen.size)
                # The frozen screen shows pixel for pixel: not scaled up, not blurred.
                qh_e2e.wait_for(lambda: same(qh_e2e.screenshot(), screen), interval=0.2,
                                what="the overlay to show the frozen screen as it was")

                qh_e2e.run("xdotool", "mousemove", "100", "100", "mousedown", "1")
                qh_e2e.run("xdotool", "mousemove", "250", "200", "mousemove", "400", "300")
                # The frame lies where the pointer went, 2 device pixels wide.
                dragging = qh_e2e.wait_for(
                    lambda: (lambda shot: shot if shot.getpixel((399, 299)) == GREY else None)(
                        qh_e2e.screenshot()), interval=0.2, what="the frame at the drag's end")
                for point in ((100, 100), (101, 101), (398, 298), (100, 299), (399, 100)):
                    self.assertEqual(dragging.getpixel(point), GREY, point)
                for point in ((102, 102), (397, 297), (99, 99), (400, 300)):
                    self.assertEqual(dragging.getpixel(point), screen.getpixel(point), point)
                qh_e2e.run("xdotool", "mouseup", "1")

                region = self.next_picture(program, taken)
                expected = self.pattern.image().crop((102, 102, 398, 298))
                self.assertEqual(region.size, (296, 196))
                self.assertTrue(same(region, expected), "the inside of the frame, as at 100 %")
            program.close()

    def test_a_recording_at_200_percent_holds_the_screens_device_pixels(self):
        load_x_resources(self.resources_before + "Xft.dpi: 192\n")
        program = self.program()
        window = program.start()
        screen_size = qh_e2e.screenshot().size
        test_recording.RecordingTest.start_recording_from_the_menu(self, program, window, "scaled")
        qh_e2e.run("xdotool", "mousemove", "1001", "703")
        # Passes come on the recorder's own clock, unseen from here: time for two or more of
        # the screen without the main window and with the pointer at rest.
        time.sleep(1.2)
        # Ended from the command line, as a desktop shortcut would.
        self.assertEqual(program.run("--stop-recording").returncode, 0)
        recording = program.path("录象文件", "scaled.exe")
        qh_e2e.wait_for(lambda: os.path.exists(recording), timeout=30, what="the finished recording")
        last_frame = os.path.join(program.folder, "last.png")
        facts = test_recording.check(recording, last_frame)
        self.assertEqual((facts["width"], facts["height"]), screen_size)
        self.assertEqual(facts["last_pointer"], (1001, 703))
        with Image.open(last_frame) as frame:
            # The pattern pixel for pixel: frames are not scaled either way.
            self.assertTrue(same(frame.convert("RGB").crop((0, 0, 600, 400)), self.pattern.image()))


if __name__ == "__main__":
    qh_e2e.main()
