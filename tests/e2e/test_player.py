"""The player as a user meets it: a recording file (the real built player with recorded frames
appended by the real writer) is run as a program on Xvfb + openbox."""
import os
import shutil
import subprocess
import tempfile
import time

import qh_e2e
from qh_e2e import E2ETestCase

PLAYER = os.path.join(qh_e2e.BUILD_DIR, "embedded", "qinghe-player")
MAKE_RECORDING = os.path.join(qh_e2e.BIN_DIR, "qh-make-recording")
SCREEN_W, SCREEN_H = 1920, 1080
REC_W, REC_H = 640, 480  # what qh-make-recording records


class PlayerTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="qinghe-player-e2e-")
        self.process = None

    def tearDown(self):
        if self.process:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.process.stdout.close()
        shutil.rmtree(self.folder, ignore_errors=True)
        super().tearDown()

    def start(self, program):
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        self.process = subprocess.Popen([program], cwd=self.folder, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return self.process

    def message_box(self, title):
        """The program's message box with this title, once it is on screen."""
        def find():
            if self.process.poll() is not None:
                raise AssertionError(f"the player ended early ({self.process.returncode}): "
                                     + self.process.stdout.read().decode())
            return next((w for w in qh_e2e.visible_windows(self.process.pid) if qh_e2e.window_name(w) == title), None)
        return qh_e2e.wait_for(find, timeout=30, what=f"the message box {title!r}")

    def press_return(self, box):
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(box), check=False)
        qh_e2e.run("xdotool", "key", "--clearmodifiers", "Return")

    def test_recording_plays_itself_to_the_end(self):
        recording = os.path.join(self.folder, "录象.exe")
        qh_e2e.run(MAKE_RECORDING, PLAYER, recording, "5", "100")
        self.assertTrue(os.access(recording, os.X_OK))
        self.start(recording)

        # The player's own window: borderless, maximised, black.
        player = qh_e2e.wait_for(
            lambda: next((w for w in qh_e2e.visible_windows(self.process.pid) if qh_e2e.window_name(w) == ""), None),
            timeout=20, what="the player window")
        state = qh_e2e.run("xprop", "-id", str(player), "_NET_WM_STATE", "_MOTIF_WM_HINTS").stdout
        self.assertIn("_NET_WM_STATE_MAXIMIZED_VERT", state)
        self.assertIn("_NET_WM_STATE_MAXIMIZED_HORZ", state)
        # Motif hints: flags 0x2 (decorations given), decorations 0 (none).
        hints = state.split("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = ")[1].split(",")
        self.assertEqual(int(hints[0], 16) & 2, 2)
        self.assertEqual(int(hints[2], 16), 0)

        # The recording runs out: "播放完毕" in a box titled "信息". By then the last frame is
        # on screen, centred, with the recorded pointer drawn at (100, 100).
        box = self.message_box("信息")
        self.assertEqual(qh_e2e.window_geometry(player), (0, 0, SCREEN_W, SCREEN_H))
        shot = qh_e2e.screenshot()
        left, top = (SCREEN_W - REC_W) // 2, (SCREEN_H - REC_H) // 2
        quarters = {(left + 20, top + 20): (255, 0, 0), (left + REC_W - 20, top + 20): (0, 255, 0),
                    (left + 20, top + REC_H - 20): (0, 0, 255),
                    (left + REC_W - 20, top + REC_H - 20): (255, 255, 255)}
        for point, colour in quarters.items():
            self.assertEqual(shot.getpixel(point), colour, point)
        self.assertEqual(shot.getpixel((left + 101, top + 105)), (255, 255, 255))  # pointer fill
        self.assertEqual(shot.getpixel((left + 100, top + 105)), (0, 0, 0))  # pointer outline
        self.assertEqual(shot.getpixel((left + 112, top + 105)), (255, 0, 0))  # beside it
        self.assertEqual(shot.getpixel((40, 40)), (0, 0, 0))  # the window around the frames

        self.press_return(box)
        self.assertEqual(self.process.wait(timeout=10), 0)

    def test_player_without_recording_says_wrong_file(self):
        alone = os.path.join(self.folder, "qinghe-player")
        shutil.copy2(PLAYER, alone)
        self.start(alone)
        box = self.message_box(qh_e2e.TITLE.strip())
        # Only the message: the player window never opened.
        time.sleep(0.3)
        self.assertEqual(qh_e2e.visible_windows(self.process.pid), [box])
        self.press_return(box)
        self.assertEqual(self.process.wait(timeout=10), 1)


if __name__ == "__main__":
    qh_e2e.main()
