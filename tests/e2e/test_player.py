"""The player as a user meets it: a recording file (the real built player with recorded frames
appended by the real writer) is run as a program on Xvfb + openbox."""
import codecs
import os
import re
import shutil
import subprocess
import tempfile
import time

import qh_e2e
from player_screen import (MAKE_RECORDING, PLAYER, REC_H, REC_W, SCREEN_H, SCREEN_W, brightest,
                           form_places, panel_rect)
from qh_e2e import E2ETestCase


def player_windows(name):
    """The visible windows of any running player whose title is name."""
    found = qh_e2e.run("xdotool", "search", "--onlyvisible", "--classname", "qinghe-player",
                       check=False).stdout.split()
    return [w for w in found if qh_e2e.window_name(w) == name]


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
        # on screen, centred, with the recorded pointer drawn at (100, 60).
        box = self.message_box("信息")
        self.assertEqual(qh_e2e.window_geometry(player), (0, 0, SCREEN_W, SCREEN_H))
        shot = qh_e2e.screenshot()
        left, top = (SCREEN_W - REC_W) // 2, (SCREEN_H - REC_H) // 2
        quarters = {(left + 20, top + 20): (255, 0, 0), (left + REC_W - 20, top + 20): (0, 255, 0),
                    (left + 20, top + REC_H - 20): (0, 0, 255),
                    (left + REC_W - 20, top + REC_H - 20): (255, 255, 255)}
        for point, colour in quarters.items():
            self.assertEqual(shot.getpixel(point), colour, point)
        self.assertEqual(shot.getpixel((left + 101, top + 65)), (255, 255, 255))  # pointer fill
        self.assertEqual(shot.getpixel((left + 100, top + 65)), (0, 0, 0))  # pointer outline
        self.assertEqual(shot.getpixel((left + 112, top + 65)), (255, 0, 0))  # beside it
        self.assertEqual(shot.getpixel((40, 40)), (0, 0, 0))  # the window around the frames

        self.press_return(box)
        self.assertEqual(self.process.wait(timeout=10), 0)

    def click(self, panel, place, dx=None, dy=None):
        left, top, width, height = place
        x = panel[0] + left + (width // 2 if dx is None else dx)
        y = panel[1] + top + (height // 2 if dy is None else dy)
        qh_e2e.run("xdotool", "mousemove", str(x), str(y), "click", "1")

    def test_the_panel_pauses_goes_to_a_typed_frame_and_closes(self):
        recording = os.path.join(self.folder, "录象.exe")
        qh_e2e.run(MAKE_RECORDING, PLAYER, recording, "6", "100000")  # frames wait 100 s
        self.start(recording)
        qh_e2e.wait_for(lambda: qh_e2e.visible_windows(self.process.pid), timeout=20,
                        what="the player window")
        places = form_places()
        shot = qh_e2e.settled_screenshot()
        panel = panel_rect(shot)
        self.assertGreaterEqual(panel[2], places["kControlPanel"][2])

        def button(name):
            left, top, width, height = places[name]
            return panel[0] + left, panel[1] + top, width, height
        # "文件名：录象.exe" is drawn whole: its light text reaches past the label's first 70
        # pixels, where "象.exe" stands.
        name_label = button("kFileNameLabel")
        self.assertGreater(brightest(shot, (name_label[0] + 70, name_label[1], 40, name_label[3])),
                           600)
        # Playing: pause is enabled, play and the step buttons are greyed.
        enabled_look = brightest(shot, button("kPauseButton"))
        for name in ("kPlayButton", "kPreviousButton", "kNextButton"):
            self.assertLess(brightest(shot, button(name)) + 150, enabled_look, name)

        self.click(panel, places["kPauseButton"])
        qh_e2e.wait_for(lambda: brightest(qh_e2e.screenshot(), button("kPlayButton")) == enabled_look,
                        timeout=10, what="play enabled after pause")
        self.assertLess(brightest(qh_e2e.screenshot(), button("kPauseButton")) + 150, enabled_look)

        # 4 typed into the frame box, 定位: frame 4 shows its band (rows 160 to 199) in yellow.
        self.click(panel, places["kFrameEdit"])
        qh_e2e.run("xdotool", "key", "ctrl+a", "BackSpace", "BackSpace", "BackSpace", "4")
        self.click(panel, places["kGoButton"])
        left, top = (SCREEN_W - REC_W) // 2, (SCREEN_H - REC_H) // 2
        qh_e2e.wait_for(lambda: qh_e2e.screenshot().getpixel((left + 10, top + 180)) == (255, 255, 0),
                        timeout=10, what="frame 4")
        # Paused again at the target: play is enabled.
        qh_e2e.wait_for(lambda: brightest(qh_e2e.screenshot(), button("kPlayButton")) == enabled_look,
                        timeout=10, what="paused at frame 4")

        def shows_band_of(frame):
            return qh_e2e.screenshot().getpixel((left + 10, top + 40 * frame + 20)) == (255, 255, 0)
        # 后一帧 steps forward, 前一帧 back, one frame a click.
        for name, frame in (("kNextButton", 5), ("kPreviousButton", 4), ("kPreviousButton", 3)):
            self.click(panel, places[name])
            qh_e2e.wait_for(lambda: shows_band_of(frame), timeout=10, what=f"frame {frame} after {name}")
        # The slider's right end is the last frame: the four quarters.
        slider = places["kSlider"]
        self.click(panel, slider, dx=slider[2] - 3)
        qh_e2e.wait_for(lambda: qh_e2e.screenshot().getpixel((left + 20, top + 20)) == (255, 0, 0),
                        timeout=10, what="the last frame after the slider")
        # 播放 plays on: pause is enabled again, play greyed.
        self.click(panel, places["kPlayButton"])
        qh_e2e.wait_for(lambda: brightest(qh_e2e.screenshot(), button("kPauseButton")) == enabled_look,
                        timeout=10, what="pause enabled after play")

        # The close button, at the panel's right edge, ends the player at once.
        close = list(places["kCloseButton"])
        close[0] += panel[2] - places["kControlPanel"][2]
        self.click(panel, close)
        self.assertEqual(self.process.wait(timeout=10), 0)

    def test_dragging_the_title_strip_moves_the_panel_and_escape_does_not_end_the_player(self):
        recording = os.path.join(self.folder, "录象.exe")
        qh_e2e.run(MAKE_RECORDING, PLAYER, recording, "3", "100000")
        self.start(recording)
        qh_e2e.wait_for(lambda: qh_e2e.visible_windows(self.process.pid), timeout=20,
                        what="the player window")
        places = form_places()
        panel = panel_rect(qh_e2e.settled_screenshot())
        strip = places["kTitleStrip"]
        start = (panel[0] + strip[0] + 150, panel[1] + strip[1] + 10)
        qh_e2e.run("xdotool", "mousemove", *map(str, start), "mousedown", "1")
        for step in range(1, 5):
            qh_e2e.run("xdotool", "mousemove", str(start[0] - 100 * step), str(start[1] - 75 * step))
        qh_e2e.run("xdotool", "mouseup", "1")
        moved = (panel[0] - 400, panel[1] - 300)

        def strip_at(shot, left, top):
            """The status strip's light face just inside its frame at (left, top)."""
            return sum(shot.getpixel((left + 3 + 40, top + panel[3] - 23 + 10))) > 600
        shot = qh_e2e.settled_screenshot()
        # The panel's light frame and the status strip are at the new place, not at the old.
        self.assertEqual(shot.getpixel((moved[0], moved[1] + 110)), (0x7F, 0xA8, 0x86))
        self.assertTrue(strip_at(shot, *moved))
        self.assertFalse(strip_at(shot, panel[0], panel[1]))

        qh_e2e.run("xdotool", "key", "Escape")
        qh_e2e.run("xdotool", "mousemove", "10", "10", "click", "1")  # handled after the key
        time.sleep(0.3)
        self.assertIsNone(self.process.poll())

    def test_player_reads_nothing_beside_the_recording(self):
        """Settings, plugins and libraries planted in a shared folder beside a recording stay
        unread: only the recording itself is opened there."""
        shared = os.path.join(self.folder, "shared")
        os.mkdir(shared)
        recording = os.path.join(shared, "录象.exe")
        qh_e2e.run(MAKE_RECORDING, PLAYER, recording, "2", "100")
        planted = ["qt.conf", "fonts.conf", ".Xdefaults", "libX11.so.6", "libfltk.so.1.3",
                   os.path.join(".fltk", "fltk.org", "fltk.prefs"),
                   os.path.join("plugins", "platforms", "libqxcb.so")]
        for name in planted:
            os.makedirs(os.path.join(shared, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(shared, name), "w") as f:
                f.write("[Paths]\nPlugins = plugins\n")
        trace = os.path.join(self.folder, "trace")
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        self.process = subprocess.Popen(
            ["strace", "-f", "-qq", "-s", "4096", "-e", "trace=%file", "-o", trace, recording], cwd=shared,
            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        # The player runs under strace: its windows are found by their class.
        box = qh_e2e.wait_for(lambda: next((w for w in qh_e2e.run(
            "xdotool", "search", "--onlyvisible", "--classname", "qinghe-player",
            check=False).stdout.split() if qh_e2e.window_name(w) == "信息"), None),
            timeout=30, what="the message box 信息")
        self.press_return(box)
        self.assertEqual(self.process.wait(timeout=10), 0)
        with open(trace, encoding="ascii", errors="replace") as f:
            # strace writes other bytes than ASCII as octal escapes.
            paths = [codecs.escape_decode(p.encode())[0].decode("utf-8", "replace")
                     for p in re.findall(r'"((?:[^"\\]|\\.)*)"', f.read())]
        touched = set()
        for path in paths:
            full = os.path.normpath(os.path.join(shared, path))
            if full.startswith(shared + os.sep) and full != recording:
                touched.add(full)
        self.assertEqual(touched, set())
        self.assertIn(recording, {os.path.normpath(os.path.join(shared, p)) for p in paths})

    def test_the_main_program_plays_a_recording_that_lost_its_execute_bit(self):
        """As copied from a FAT stick: 捕获操作 → 播放录象 plays it with the player the program
        carries, given the file's name."""
        program = self.program(lambda folder: os.mkdir(os.path.join(folder, "录象文件")))
        recording = program.path("录象文件", "copied.exe")
        qh_e2e.run(MAKE_RECORDING, PLAYER, recording, "3", "100")
        os.chmod(recording, 0o644)
        window = program.start()
        self.choose_in_play_dialog(program, window, "copied.exe")

        qh_e2e.wait_for(lambda: player_windows(""), timeout=20, what="the player window")
        box = qh_e2e.wait_for(lambda: player_windows("信息"), timeout=30, what='"播放完毕"')[0]
        self.press_return(box)
        qh_e2e.wait_for(lambda: not player_windows(""), timeout=10, what="the player to end")
        self.assertEqual(os.stat(recording).st_mode & 0o777, 0o644)  # left as it was
        self.assertIsNone(program.process.poll())

    def test_the_main_program_never_runs_a_chosen_file_as_a_program(self):
        """A script saved as a recording in a shared folder is data to 播放录象: the carried
        player gets it and says it is no recording; the script's own code never runs."""
        program = self.program(lambda folder: os.mkdir(os.path.join(folder, "录象文件")))
        marker = os.path.join(self.folder, "the-script-ran")
        script = program.path("录象文件", "meeting.exe")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\ntouch '{marker}'\n")
        os.chmod(script, 0o755)
        window = program.start()
        self.choose_in_play_dialog(program, window, "meeting.exe")

        box = qh_e2e.wait_for(lambda: player_windows(qh_e2e.TITLE.strip()), timeout=20,
                              what='the player\'s "错误的文件!"')[0]
        self.assertFalse(os.path.exists(marker))
        self.press_return(box)
        qh_e2e.wait_for(lambda: not player_windows(qh_e2e.TITLE.strip()), timeout=10,
                        what="the player to end")
        self.assertFalse(os.path.exists(marker))
        self.assertIsNone(program.process.poll())

    def choose_in_play_dialog(self, program, window, name):
        """捕获操作 → 播放录象, then the file's name typed into the open dialog."""
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(window))
        qh_e2e.run("xdotool", "mousemove", "--window", str(window), "20", "10", "click", "1")
        time.sleep(0.3)
        for key in ("Down", "Down", "Return"):  # the second item of the first menu
            qh_e2e.run("xdotool", "key", key)
            time.sleep(0.2)
        dialog = qh_e2e.wait_for(
            lambda: next((w for w in qh_e2e.visible_windows(program.process.pid) if w != window), None),
            timeout=10, what="the open dialog")
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(dialog))
        qh_e2e.run("xdotool", "type", "--delay", "20", name)
        qh_e2e.run("xdotool", "key", "Return")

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
