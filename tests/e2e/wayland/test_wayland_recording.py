"""Recording in a Wayland session, on a headless GNOME 43 desktop (wayland_desktop.py): the
desktop's ScreenCast portal with the restore token kept in the user's state folder (no dialog),
its PipeWire stream, the program's recorder and file. A full-screen window goes through a few
known pictures while it is recorded; the recording, read as the player reads it, must hold
exactly those pictures, in that order, every one of them, and the pointer where the desktop's
virtual pointer was. The recording is ended by the recording probe itself, or by the desktop
when its screen sharing goes away. And the real program, driven as a person drives it: 开始录象,
a name typed into the save dialog, a changing window, then `qinghe --stop-recording` (as bound
to a desktop shortcut) or the main window brought back, either of which stops the recording."""
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from PIL import Image, ImageChops

import wayland_desktop
from wayland_desktop import BIN_DIR, TITLE, wait_for

PROBE = os.path.join(BIN_DIR, "qh-wayland-recording-probe")
CHECK = os.path.join(BIN_DIR, "qh-recording-check")
SIZE = (1280, 720)
STAGES = 4
HOLD_MS = 1500  # three passes of the recorder at least
POINTER = (979, 519)  # where x and y differ
# The toolbar button 开始录象 from the main window's frame (its top-left corner), under Qt's own
# title bar on GNOME and the menu bar.
TOOLBAR_RECORD = (38, 69)


class WaylandRecordingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = wayland_desktop.GnomeDesktop(size=f"{SIZE[0]}x{SIZE[1]}")
        try:
            cls.desktop.start()
            cls.token = cls.desktop.facts["QH_WL_RESTORE_TOKEN"]
        except BaseException:
            cls.desktop.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def run_folder(self):
        """A folder of the desktop's user, with the token the desktop was seeded with kept in
        its state folder as a previous recording would have kept it; the client's environment
        and the token's file."""
        run = tempfile.mkdtemp(prefix="qh-wl-record-")
        self.addCleanup(shutil.rmtree, run, True)
        state = os.path.join(run, "state")
        os.makedirs(os.path.join(state, "qinghe"))
        token_file = os.path.join(state, "qinghe", "screencast-restore-token")
        with open(token_file, "w", encoding="utf-8") as token:
            token.write(self.token + "\n")
        os.chmod(run, 0o755)
        self.desktop.own(run)
        return run, {"XDG_STATE_HOME": state, "QT_QPA_PLATFORM": "wayland"}, token_file

    def recorded_frames(self, recording, run):
        """Every recorded frame as a picture, with its record's (pointer x, pointer y)."""
        frames = os.path.join(run, "frames")
        os.makedirs(frames)
        checked = subprocess.run([CHECK, recording, "--each-frame", frames], capture_output=True,
                                 text=True, timeout=120)
        self.assertEqual(checked.returncode, 0, checked.stderr)
        facts = {line.split()[0]: line.split()[1:] for line in checked.stdout.splitlines()}
        self.assertEqual((int(facts["width"][0]), int(facts["height"][0])), SIZE)
        with open(os.path.join(frames, "records.txt"), encoding="ascii") as records:
            pointers = [tuple(int(v) for v in line.split()[:2]) for line in records]
        return [(Image.open(os.path.join(frames, f"frame-{n:04d}.png")).convert("RGB"), pointer)
                for n, pointer in enumerate(pointers, start=1)]

    def stages(self, run):
        return [Image.open(os.path.join(run, f"stage-{k}.png")).convert("RGB") for k in range(STAGES)]

    @staticmethod
    def which_stage(frame, stages):
        return [k for k, stage in enumerate(stages) if ImageChops.difference(frame, stage).getbbox() is None]

    def test_a_changing_window_plays_back_as_it_was_shown_with_the_pointer_from_the_stream(self):
        run, env, token_file = self.run_folder()
        # A pointer of the desktop's virtual device: mutter sends cursor metadata only with one.
        self.desktop.move_pointer(*POINTER)
        recording = os.path.join(run, "recording.exe")
        probe = self.desktop.run(PROBE, recording, run, str(STAGES), str(HOLD_MS), timeout=120,
                                 extra_env=env)
        self.assertEqual(probe.returncode, 0, probe.stdout + probe.stderr)
        self.assertIn(f"pointer {POINTER[0]} {POINTER[1]}", probe.stdout)
        self.assertIn("ended finished", probe.stdout)

        stages = self.stages(run)
        shown = []
        for n, (frame, pointer) in enumerate(self.recorded_frames(recording, run), start=1):
            equal = self.which_stage(frame, stages)
            self.assertEqual(len(equal), 1, f"frame {n} is none of the pictures shown")
            shown.append(equal[0])
            self.assertEqual(pointer, POINTER, f"pointer of frame {n}")
        # Each picture once, in the order shown: the window changed between them and the
        # pointer did not move, so no record was stored without a change.
        self.assertEqual(shown, list(range(STAGES)))

        # The desktop handed the same token back, and it is still kept for the next recording.
        with open(token_file, encoding="utf-8") as kept:
            self.assertEqual(kept.read().strip(), self.token)
        self.assertEqual(os.stat(token_file).st_mode & 0o777, 0o600)

    def test_b_the_program_records_a_changing_window_until_stop_recording(self):
        self.record_with_the_program("--stop-recording")

    def test_c_the_program_records_a_changing_window_until_its_window_comes_back(self):
        self.record_with_the_program("activate")

    def window_state(self, script):
        """script's value for the main window (w), or None while it has none."""
        return self.desktop.eval(
            "(() => { const w = global.get_window_actors().map(a => a.meta_window)"
            f".find(w => (w.get_title() || '').trim() === '{TITLE.strip()}');"
            f" return w ? {script} : null; }})()")

    def record_with_the_program(self, stop):
        """开始录象 in the real program, a changing window, then the stop: "--stop-recording"
        (a second start of the program hands it to the first) or "activate" (the main window
        brought back); the recording must hold every picture the window showed."""
        run, env, _ = self.run_folder()
        program_folder = os.path.join(run, "program")
        os.makedirs(program_folder)
        program = os.path.join(program_folder, "qinghe")
        shutil.copy2(os.path.join(BIN_DIR, "qinghe"), program)
        # Marked portable: its folders ("录象文件") beside it, not in the user's home.
        open(os.path.join(program_folder, "portable"), "w", encoding="ascii").close()
        self.desktop.own(program_folder)
        running = self.desktop.spawn(program, cwd=program_folder, extra_env=env)
        self.addCleanup(lambda: (running.terminate(), running.wait(timeout=30)))

        frame = wait_for(lambda: (lambda w: w if w and w["focus"] else None)(
            self.desktop.window_titled(TITLE)), timeout=30, what="the main window with the keyboard")
        self.desktop.click(frame["x"] + TOOLBAR_RECORD[0], frame["y"] + TOOLBAR_RECORD[1])
        wait_for(lambda: self.desktop.window_titled("请输入文件名"), timeout=20, what="the save dialog")
        for letter in "wayland":
            self.desktop.key(letter)
        self.desktop.key("Return")
        wait_for(lambda: self.window_state("w.minimized") is True, timeout=20, what="minimised")
        recordings = os.path.join(program_folder, "录象文件")
        wait_for(lambda: os.listdir(recordings), timeout=20, what="the recording's file")

        shower = self.desktop.run(PROBE, "-", run, str(STAGES), str(HOLD_MS), timeout=120,
                                  extra_env=env)
        self.assertEqual(shower.returncode, 0, shower.stdout + shower.stderr)
        if stop == "activate":
            # Brought back, as from the overview or the dock: the recording stops.
            self.window_state("(w.unminimize(), w.activate(global.get_current_time()), true)")
        else:
            stopper = self.desktop.run(program, stop, timeout=60, extra_env=env)
            self.assertEqual(stopper.returncode, 0, stopper.stdout + stopper.stderr)
        # The finished recording, whatever name it got: the name is typed into the dialog key
        # by key through the compositor, which has been seen to drop a key now and then, and
        # the name is not what this test is about.
        def finished():
            return next((os.path.join(recordings, name) for name in os.listdir(recordings)
                         if name.endswith(".exe") and not name.startswith(".")), None)
        recording = wait_for(finished, timeout=90, what="the finished recording")

        stages = self.stages(run)
        shown = []
        for frame, _pointer in self.recorded_frames(recording, run):
            equal = self.which_stage(frame, stages)
            if equal and (not shown or shown[-1] != equal[0]):
                shown.append(equal[0])
        # Every picture the window showed was recorded as it was shown, in order.
        self.assertEqual(shown, list(range(STAGES)))

    # Named to run last: it ends the desktop's portal service, which the others need.
    def test_z_the_desktop_ending_the_sharing_ends_the_recording_with_a_complete_file(self):
        run, env, _ = self.run_folder()
        recording = os.path.join(run, "recording.exe")
        # Stages held long enough that only the end of the sharing can end the recording.
        probe = self.desktop.spawn(PROBE, recording, run, "3", "60000", extra_env=env)
        try:
            self.assertEqual(probe.stdout.readline().decode().strip(), "recording")
            # The portal's GNOME service owns the sharing session; without it mutter ends the
            # stream, as when the user stops the sharing in the top bar.
            os.kill(self.desktop_process("xdg-desktop-portal-gnome"), signal.SIGTERM)
            out = probe.communicate(timeout=60)[0].decode()
        finally:
            if probe.poll() is None:
                probe.kill()
                probe.communicate()
        self.assertEqual(probe.returncode, 0, out)
        self.assertIn("ended stream-ended", out)
        frames = self.recorded_frames(recording, run)
        self.assertGreaterEqual(len(frames), 1)
        first_stage = Image.open(os.path.join(run, "stage-0.png")).convert("RGB")
        self.assertEqual(self.which_stage(frames[-1][0], [first_stage]), [0])

    def desktop_process(self, name):
        """The process called name that this test's desktop started (its environment carries
        the desktop's marker)."""
        marker = ("QINGHE_TEST_DESKTOP=" + self.desktop.state).encode()
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/comm", encoding="utf-8") as comm:
                    if comm.read().strip() != name[:15]:
                        continue
                with open(f"/proc/{pid}/environ", "rb") as environ:
                    if marker in environ.read().split(b"\0"):
                        return int(pid)
            except OSError:
                continue
        raise AssertionError(f"no {name} of this desktop")


if __name__ == "__main__":
    unittest.main()
