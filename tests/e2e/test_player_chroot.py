"""A recording plays where nothing but glibc, the X11 client libraries and fontconfig are
installed: it runs with chroot in a root folder that holds only those (copied from this
machine), against the private Xvfb, which it reaches through X's abstract socket. It opens its
full-screen window, shows its Chinese texts and plays to "播放完毕" -- with one Chinese font
installed, with only a Latin font, and with no font at all (then it draws the glyphs it
carries). Needs root."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import qh_e2e
from player_screen import (MAKE_RECORDING, PLAYER, REC_H, REC_W, SCREEN_H, SCREEN_W, form_places,
                           panel_rect)
from qh_e2e import E2ETestCase

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "tools"))
import check_player_binary  # noqa: E402  (the lists of allowed libraries)

CHINESE_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"  # fonts-wqy-microhei
LATIN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"  # fonts-dejavu-core
CARRIED_FONT = os.path.join(os.path.dirname(__file__), "..", "..", "player", "carried_font",
                            "carried_font_data.cpp")
PANEL_TEXT = (0xF2, 0xF7, 0xEF)
# chroot lives in sbin, which a user's PATH may leave out.
CHROOT = shutil.which("chroot", path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin")


def library_closure(program):
    """The shared libraries the program loads here, with their paths (ldd)."""
    out = subprocess.run(["ldd", program], check=True, capture_output=True, text=True).stdout
    paths = []
    for line in out.splitlines():
        words = line.split()
        path = words[2] if len(words) > 2 and words[1] == "=>" else words[0]
        if path.startswith("/"):
            paths.append(path)
    return paths


def copy_into(root, path):
    target = os.path.join(root, path.lstrip("/"))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copy2(os.path.realpath(path), target)


def glyph_cells(shot, left, top, count, size=12, height=22):
    """The pixels of `count` character cells of `size` pixels, side by side."""
    return [[shot.getpixel((x, y)) for x in range(left + i * size, left + (i + 1) * size)
             for y in range(top, top + height)] for i in range(count)]


class CarriedGlyphs:
    """The glyphs the player carries, read from their data, and a text laid out and blended as
    a one-line label: pen advances, bearings, the baseline at the font's ascent."""

    def __init__(self):
        with open(CARRIED_FONT, encoding="utf-8") as f:
            source = f.read()
        self.ascent = int(re.search(r"kAscentPx = (\d+);", source).group(1))
        self.descent = int(re.search(r"kDescentPx = (\d+);", source).group(1))
        self.glyphs = {int(m[0], 16): tuple(int(v) for v in m[1:]) for m in re.findall(
            r"\{0x([0-9A-F]+), (-?\d+), (-?\d+), (-?\d+), (-?\d+), (-?\d+), (-?\d+)\}", source)}
        data = source[source.index("kCoverage[] = {"):]
        self.coverage = [int(v) for v in re.findall(r"\d+", data[len("kCoverage[] = {"):])]

    def coverage_of(self, text):
        """{(x, y): coverage} of the text's ink, the line's top-left corner at (0, 0)."""
        ink, pen = {}, 0
        for char in text:
            advance, left, top, width, height, offset = self.glyphs[ord(char)]
            for y in range(height):
                for x in range(width):
                    value = self.coverage[offset + y * width + x]
                    if value:
                        at = (pen + left + x, self.ascent + top + y)
                        ink[at] = max(ink.get(at, 0), value)
            pen += advance
        return ink, pen

    def blended(self, text, background, colour):
        """The text's pixels, line height by advance width, over a flat background."""
        ink, width = self.coverage_of(text)
        return {(x, y): tuple((c * ink.get((x, y), 0) + b * (255 - ink.get((x, y), 0)) + 127) // 255
                              for c, b in zip(colour, background))
                for x in range(width) for y in range(self.ascent + self.descent)}


def find_patch(shot, box, patch):
    """Where in box (left, top, width, height) of the screenshot the patch {(x, y): rgb} lies
    exactly; None when nowhere."""
    left, top, width, height = box
    patch_w = max(x for x, _ in patch) + 1
    patch_h = max(y for _, y in patch) + 1
    pixels = shot.load()
    for y0 in range(top, top + height - patch_h + 1):
        for x0 in range(left, left + width - patch_w + 1):
            if all(pixels[x0 + x, y0 + y] == rgb for (x, y), rgb in patch.items()):
                return x0, y0
    return None


@unittest.skipUnless(os.geteuid() == 0, "chroot needs root: run the suite as root to play a "
                     "recording in a root with only the allowed libraries")
class PlayerInABareRootTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.root = tempfile.mkdtemp(prefix="qinghe-player-root-")
        self.process = None

    def tearDown(self):
        if self.process:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.process.stdout.close()
        shutil.rmtree(self.root, ignore_errors=True)
        super().tearDown()

    def make_root(self, fonts, frames="5", delay_ms="100"):
        """A root with the player's libraries, fontconfig's configuration when fonts are
        given, and those fonts; and a recording in it."""
        allowed = check_player_binary.DIRECT | check_player_binary.PULLED_IN
        for path in library_closure(PLAYER):
            self.assertIn(os.path.basename(path), allowed)
            copy_into(self.root, path)
        if fonts:
            shutil.copytree("/etc/fonts", os.path.join(self.root, "etc", "fonts"), symlinks=False)
        for font in fonts:
            copy_into(self.root, font)
        # Nothing else: no /proc, /tmp, /usr/share/X11 or shell.
        qh_e2e.run(MAKE_RECORDING, PLAYER, os.path.join(self.root, "录象.exe"), frames, delay_ms)

    def start_player(self):
        """Starts the recording in the root; its maximised window."""
        self.process = subprocess.Popen([CHROOT, self.root, "/录象.exe"],
                                        env={"DISPLAY": os.environ["DISPLAY"]},
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

        def player_window():
            self.assert_running()
            return next((w for w in qh_e2e.visible_windows(self.process.pid)
                         if qh_e2e.window_name(w) == ""), None)
        window = qh_e2e.wait_for(player_window, timeout=20, what="the player window")
        qh_e2e.wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_VERT" in qh_e2e.run(
            "xprop", "-id", str(window), "_NET_WM_STATE").stdout, timeout=10, what="maximised")
        self.assertEqual(qh_e2e.window_geometry(window), (0, 0, SCREEN_W, SCREEN_H))
        return window

    def assert_running(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the player ended early ({self.process.returncode}): "
                                 + self.process.stdout.read().decode(errors="replace"))

    def wait_for_finished_box(self):
        return qh_e2e.wait_for(lambda: next((w for w in qh_e2e.visible_windows(self.process.pid)
                                             if qh_e2e.window_name(w) == "信息"), None),
                               timeout=30, what='"播放完毕"')

    def close_finished_box(self, box):
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(box), check=False)
        qh_e2e.run("xdotool", "key", "--clearmodifiers", "Return")
        self.assertEqual(self.process.wait(timeout=10), 0)

    def test_recording_plays_in_a_root_with_only_the_allowed_libraries(self):
        self.make_root([CHINESE_FONT])
        self.start_player()

        # The Chinese texts are drawn: each of "当前帧" (标签2) is a glyph of its own, not the
        # same empty box, and holds the light text colour.
        shot = qh_e2e.screenshot()
        panel = panel_rect(shot)
        label = form_places()["kFrameLabel"]
        cells = glyph_cells(shot, panel[0] + label[0] + 2, panel[1] + label[1], 3)
        for i, cell in enumerate(cells):
            self.assertGreater(max(sum(p) for p in cell), 600, f"character {i} is drawn")
        self.assertNotEqual(cells[0], cells[1])
        self.assertNotEqual(cells[1], cells[2])
        self.assertNotEqual(cells[0], cells[2])

        self.close_finished_box(self.wait_for_finished_box())

    def check_carried_texts(self):
        """The player runs with the glyphs it carries: "当前帧：" on the panel has their ink
        where the label's text lies, and "播放完毕" in its box is their exact rendering."""
        glyphs = CarriedGlyphs()
        self.start_player()
        shot = qh_e2e.screenshot()
        panel = panel_rect(shot)
        label = form_places()["kFrameLabel"]
        # The label's text: 2 pixels in, its line centred in the label's height.
        left = panel[0] + label[0] + 2
        top = panel[1] + label[1] + (label[3] - (glyphs.ascent + glyphs.descent)) // 2
        ink, _ = glyphs.coverage_of("当前帧：")
        # Blended over any background, a pixel with coverage a holds at least a/255 of the
        # text colour.
        strokes = {at: value for at, value in ink.items() if value >= 128}
        self.assertGreater(len(strokes), 40)
        for (x, y), value in strokes.items():
            pixel = shot.getpixel((left + x, top + y))
            self.assertTrue(all(p >= c * value // 255 - 2 for p, c in zip(pixel, PANEL_TEXT)),
                            f"the ink of 当前帧： at {(x, y)} is {pixel}")
        # Where the glyphs have no ink the panel's darker background shows.
        bare = [shot.getpixel((left + x, top + y)) for x in range(40) for y in range(12)
                if (x, y) not in ink]
        self.assertTrue(all(sum(p) < 600 for p in bare), "the label's background is dark")

        box = self.wait_for_finished_box()
        shot = qh_e2e.settled_screenshot()
        box_rect = qh_e2e.window_geometry(box)
        background = shot.getpixel((box_rect[0] + 4, box_rect[1] + 4))
        text = glyphs.blended("播放完毕", background, (0, 0, 0))
        self.assertIsNotNone(find_patch(shot, box_rect, text),
                             '"播放完毕" in its box is drawn with the carried glyphs')
        self.close_finished_box(box)

    def test_recording_plays_in_a_root_with_no_font_at_all(self):
        self.make_root([])
        self.check_carried_texts()

    def test_the_frame_field_takes_a_typed_frame_with_no_font_at_all(self):
        # Editing and drawing the field are the player's own there: FLTK's would open a font.
        self.make_root([], frames="6", delay_ms="100000")  # frames wait 100 s
        self.start_player()
        places = form_places()
        panel = panel_rect(qh_e2e.settled_screenshot())

        def click(name):
            left, top, width, height = places[name]
            qh_e2e.run("xdotool", "mousemove", str(panel[0] + left + width // 2),
                       str(panel[1] + top + height // 2), "click", "1")
        click("kPauseButton")
        click("kFrameEdit")
        qh_e2e.run("xdotool", "key", "ctrl+a", "BackSpace", "End", "BackSpace", "4")
        click("kGoButton")
        left, top = (SCREEN_W - REC_W) // 2, (SCREEN_H - REC_H) // 2
        qh_e2e.wait_for(lambda: self.assert_running() or qh_e2e.screenshot().getpixel(
            (left + 10, top + 180)) == (255, 255, 0), timeout=10, what="frame 4")
        # The field shows "4" in the carried glyphs, black on white.
        field = places["kFrameEdit"]
        field_rect = (panel[0] + field[0], panel[1] + field[1], field[2], field[3])
        four = CarriedGlyphs().blended("4", (255, 255, 255), (0, 0, 0))
        qh_e2e.wait_for(lambda: find_patch(qh_e2e.screenshot(), field_rect, four), timeout=10,
                        what='"4" in the frame field')
        self.assert_running()

    def test_chinese_is_drawn_where_only_a_latin_font_is_installed(self):
        self.make_root([LATIN_FONT])
        self.check_carried_texts()


if __name__ == "__main__":
    qh_e2e.main()
