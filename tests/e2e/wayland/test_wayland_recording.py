"""Recording in a Wayland session, on a headless GNOME 43 desktop (scripts/wayland-desktop):
the desktop's ScreenCast portal with the restore token kept in the user's state folder (no
dialog), its PipeWire stream, the program's recorder and file. A full-screen window goes
through a few known pictures while it is recorded; the recording, read as the player reads
it, must hold exactly those pictures, in that order, every one of them, and the pointer where
the desktop's virtual pointer was. The recording is ended by the recording probe itself, or
by the desktop when its screen sharing goes away. And the real program, driven as a person
drives it (pointer and keys through mutter's RemoteDesktop): 开始录象, a name typed into the
save dialog, a changing window, then `qinghe --stop-recording` (as bound to a desktop shortcut)
or the main window brought back, either of which stops the recording."""
import json
import os
import signal
import shutil
import subprocess
import tempfile
import time
import unittest

from PIL import Image, ImageChops

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
BUILD_DIR = os.environ.get("QH_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
BIN_DIR = os.path.join(BUILD_DIR, "bin")
DESKTOP = os.path.join(SOURCE_DIR, "scripts", "wayland-desktop")
PROBE = os.path.join(BIN_DIR, "qh-wayland-recording-probe")
CHECK = os.path.join(BIN_DIR, "qh-recording-check")
SIZE = (1280, 720)
STAGES = 4
HOLD_MS = 1500  # three passes of the recorder at least
# Where the virtual pointer is put: this far up and left of the bottom right pixel.
POINTER_BACK = (300, 200)
# The toolbar button 开始录象 from the main window's top left corner (its frame, as the
# desktop places it), under Qt's own title bar on GNOME and the menu bar.
TOOLBAR_RECORD = (38, 69)


class WaylandRecordingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="qh-wl-record-")
        os.chmod(cls.folder, 0o755)
        # A desktop of its own, run as root so that this test's clients may use its bus.
        cls.desktop_env = dict(os.environ, QH_WL_USER="root", QH_WL_STATE=os.path.join(cls.folder, "desktop"),
                               QH_WL_SOCKET=f"wayland-qh-rec-{os.getpid()}",
                               QH_WL_SIZE=f"{SIZE[0]}x{SIZE[1]}")
        started = subprocess.run([DESKTOP, "start", "gnome"], env=cls.desktop_env, capture_output=True,
                                 text=True, timeout=180)
        if started.returncode != 0:
            subprocess.run([DESKTOP, "stop"], env=cls.desktop_env, capture_output=True, timeout=60)
            raise AssertionError(f"the GNOME desktop did not start:\n{started.stderr}")
        with open(os.path.join(cls.folder, "desktop", "env.list"), encoding="utf-8") as lines:
            facts = dict(line.rstrip("\n").split("=", 1) for line in lines if "=" in line)
        cls.token = facts["QH_WL_RESTORE_TOKEN"]
        cls.client_env = {k: v for k, v in facts.items() if not k.startswith("QH_WL_")}
        cls.client_env["QT_QPA_PLATFORM"] = "wayland"

    @classmethod
    def tearDownClass(cls):
        subprocess.run([DESKTOP, "stop"], env=cls.desktop_env, capture_output=True, timeout=60)
        shutil.rmtree(cls.folder, ignore_errors=True)

    def client(self, run):
        """The environment of a client in folder run, with the token the desktop was seeded
        with kept as a previous recording would have kept it; and the token's file."""
        state = os.path.join(run, "state")
        os.makedirs(os.path.join(state, "qinghe"))
        token_file = os.path.join(state, "qinghe", "screencast-restore-token")
        with open(token_file, "w", encoding="utf-8") as token:
            token.write(self.token + "\n")
        return dict(self.client_env, XDG_STATE_HOME=state), token_file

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

    def test_a_changing_window_plays_back_as_it_was_shown_with_the_pointer_from_the_stream(self):
        run = tempfile.mkdtemp(dir=self.folder)
        env, token_file = self.client(run)

        pointer = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "hold_pointer.py"),
                                    str(POINTER_BACK[0]), str(POINTER_BACK[1])],
                                   env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(pointer.stdout.readline().strip(), "ready")
            recording = os.path.join(run, "recording.exe")
            probe = subprocess.run([PROBE, recording, run, str(STAGES), str(HOLD_MS)], env=env,
                                   capture_output=True, text=True, timeout=120)
        finally:
            pointer.stdin.close()
            pointer.wait(timeout=30)
            pointer.stdout.close()
        self.assertEqual(probe.returncode, 0, probe.stdout + probe.stderr)
        pointer_at = (SIZE[0] - 1 - POINTER_BACK[0], SIZE[1] - 1 - POINTER_BACK[1])
        self.assertIn(f"pointer {pointer_at[0]} {pointer_at[1]}", probe.stdout)

        self.assertIn("ended finished", probe.stdout)

        stages = [Image.open(os.path.join(run, f"stage-{k}.png")).convert("RGB") for k in range(STAGES)]
        shown = []
        for n, (frame, pointer) in enumerate(self.recorded_frames(recording, run), start=1):
            equal = [k for k, stage in enumerate(stages) if ImageChops.difference(frame, stage).getbbox() is None]
            self.assertEqual(len(equal), 1, f"frame {n} is none of the pictures shown")
            shown.append(equal[0])
            self.assertEqual(pointer, pointer_at, f"pointer of frame {n}")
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

    def record_with_the_program(self, stop):
        """开始录象 in the real program, a changing window, then the stop: "--stop-recording"
        (a second start of the program hands it to the first) or "activate" (the main window
        brought back); the recording must hold every picture the window showed."""
        run = tempfile.mkdtemp(dir=self.folder)
        env, _ = self.client(run)
        program_folder = os.path.join(run, "program")
        os.makedirs(program_folder)
        shutil.copy2(os.path.join(BIN_DIR, "qinghe"), program_folder)
        # Marked portable: its folders ("录象文件") beside it, not in this user's home.
        open(os.path.join(program_folder, "portable"), "w", encoding="ascii").close()
        program = subprocess.Popen([os.path.join(program_folder, "qinghe")], cwd=program_folder, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        driver = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "drive_desktop.py")], env=env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            def ask(line):
                driver.stdin.write(line + "\n")
                driver.stdin.flush()
                answer = driver.stdout.readline().strip()
                self.assertTrue(answer.startswith("ok"), f"{line}: {answer}")
                return answer[2:].strip()

            frame = json.loads(ask("wait-window 青禾影匠 20"))
            # The toolbar's first button, 开始录象, below the title bar and the menu bar.
            ask(f"click {frame['x'] + TOOLBAR_RECORD[0]} {frame['y'] + TOOLBAR_RECORD[1]}")
            ask("wait-window 请输入文件名 20")
            ask("type wayland")
            ask("key Return")
            recordings = os.path.join(program_folder, "录象文件")
            # Recording: the window is minimised and the part file is there.
            ask("wait-minimised 青禾影匠 20")
            deadline = time.monotonic() + 20
            while not os.listdir(recordings):
                self.assertLess(time.monotonic(), deadline, "no recording began")
                time.sleep(0.1)

            shower = subprocess.run([PROBE, "-", run, str(STAGES), str(HOLD_MS)], env=env,
                                    capture_output=True, text=True, timeout=120)
            self.assertEqual(shower.returncode, 0, shower.stdout + shower.stderr)
            if stop == "activate":
                # Brought back, as from the overview or the dock: the recording stops.
                ask("activate 青禾影匠")
            else:
                stopper = subprocess.run([os.path.join(program_folder, "qinghe"), stop], cwd=program_folder,
                                         env=env, capture_output=True, text=True, timeout=60)
                self.assertEqual(stopper.returncode, 0, stopper.stdout + stopper.stderr)
            recording = os.path.join(recordings, "wayland.exe")
            deadline = time.monotonic() + 30
            while not os.path.exists(recording):
                self.assertLess(time.monotonic(), deadline, "the recording was not finished")
                time.sleep(0.1)
        finally:
            driver.stdin.close()
            driver.wait(timeout=30)
            driver.stdout.close()
            program.terminate()
            program.wait(timeout=30)

        stages = [Image.open(os.path.join(run, f"stage-{k}.png")).convert("RGB") for k in range(STAGES)]
        shown = []
        for frame, _pointer in self.recorded_frames(recording, run):
            equal = [k for k, stage in enumerate(stages) if ImageChops.difference(frame, stage).getbbox() is None]
            if equal and (not shown or shown[-1] != equal[0]):
                shown.append(equal[0])
        # Every picture the window showed was recorded as it was shown, in order.
        self.assertEqual(shown, list(range(STAGES)))

    # Named to run last: it ends the desktop's portal service, which the other test needs.
    def test_z_the_desktop_ending_the_sharing_ends_the_recording_with_a_complete_file(self):
        run = tempfile.mkdtemp(dir=self.folder)
        env, _ = self.client(run)
        recording = os.path.join(run, "recording.exe")
        # Stages held long enough that only the end of the sharing can end the recording.
        probe = subprocess.Popen([PROBE, recording, run, "3", "60000"], env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True)
        try:
            self.assertEqual(probe.stdout.readline().strip(), "recording")
            # The portal's GNOME service owns the sharing session; without it mutter ends the
            # stream, as when the user stops the sharing in the top bar.
            os.kill(self.desktop_process("xdg-desktop-portal-gnome"), signal.SIGTERM)
            out, err = probe.communicate(timeout=60)
        finally:
            if probe.poll() is None:
                probe.kill()
                probe.communicate()
        self.assertEqual(probe.returncode, 0, out + err)
        self.assertIn("ended stream-ended", out)
        frames = self.recorded_frames(recording, run)
        self.assertGreaterEqual(len(frames), 1)
        stage = Image.open(os.path.join(run, "stage-0.png")).convert("RGB")
        self.assertIsNone(ImageChops.difference(frames[-1][0], stage).getbbox())

    def desktop_process(self, name):
        """The process called name that this test's desktop started (its environment carries
        the desktop's marker)."""
        marker = ("QINGHE_TEST_DESKTOP=" + self.desktop_env["QH_WL_STATE"]).encode()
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
