"""A recording plays where nothing but glibc, the X11 client libraries, fontconfig and one
Chinese font are installed: it runs with chroot in a root folder that holds only those (copied
from this machine), against the private Xvfb, which it reaches through X's abstract socket.
It opens its full-screen window, shows its Chinese texts and plays to "播放完毕". Needs root."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import qh_e2e
from player_screen import MAKE_RECORDING, PLAYER, SCREEN_H, SCREEN_W, form_places, panel_rect
from qh_e2e import E2ETestCase

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "tools"))
import check_player_binary  # noqa: E402  (the lists of allowed libraries)

CHINESE_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"  # fonts-wqy-microhei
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

    def make_root(self):
        allowed = check_player_binary.DIRECT | check_player_binary.PULLED_IN
        for path in library_closure(PLAYER):
            self.assertIn(os.path.basename(path), allowed)
            copy_into(self.root, path)
        shutil.copytree("/etc/fonts", os.path.join(self.root, "etc", "fonts"), symlinks=False)
        copy_into(self.root, CHINESE_FONT)
        # Nothing else: no /proc, /tmp, /usr/share/X11 or shell.
        qh_e2e.run(MAKE_RECORDING, PLAYER, os.path.join(self.root, "录象.exe"), "5", "100")

    def test_recording_plays_in_a_root_with_only_the_allowed_libraries(self):
        self.make_root()
        self.process = subprocess.Popen([CHROOT, self.root, "/录象.exe"],
                                        env={"DISPLAY": os.environ["DISPLAY"]},
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

        def player_window():
            if self.process.poll() is not None:
                raise AssertionError(f"the player ended early ({self.process.returncode}): "
                                     + self.process.stdout.read().decode(errors="replace"))
            return next((w for w in qh_e2e.visible_windows(self.process.pid)
                         if qh_e2e.window_name(w) == ""), None)
        window = qh_e2e.wait_for(player_window, timeout=20, what="the player window")
        qh_e2e.wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_VERT" in qh_e2e.run(
            "xprop", "-id", str(window), "_NET_WM_STATE").stdout, timeout=10, what="maximised")
        self.assertEqual(qh_e2e.window_geometry(window), (0, 0, SCREEN_W, SCREEN_H))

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

        box = qh_e2e.wait_for(lambda: next((w for w in qh_e2e.visible_windows(self.process.pid)
                                            if qh_e2e.window_name(w) == "信息"), None),
                              timeout=30, what='"播放完毕"')
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(box), check=False)
        qh_e2e.run("xdotool", "key", "--clearmodifiers", "Return")
        self.assertEqual(self.process.wait(timeout=10), 0)


if __name__ == "__main__":
    qh_e2e.main()
