"""How a recording ends when the program does not end by its menu: SIGTERM, Ctrl+C (SIGINT), a
closed terminal (SIGHUP) and the loss of the X server finish the file as the menu's exit does;
a recording killed outright leaves its hidden part file, which the next start completes up to
its last whole block (or removes, when it holds none), and a finished one it names."""
import fcntl
import os
import signal
import subprocess
import tempfile

import qh_e2e
import test_recording
from qh_e2e import E2ETestCase

RECORDINGS = test_recording.RECORDINGS
ARCHIVE_END = b"@#$@#$" + b"QingHe recording, format 1\n"


def part_files(folder):
    return sorted(name for name in os.listdir(folder)
                  if name.startswith(".") and name.endswith(".part"))


class PrivateDisplay:
    """An X server and window manager of the test's own, which the test may take away."""

    def __init__(self):
        self.workdir = tempfile.mkdtemp(prefix="qinghe-x-")
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten",
             "tcp", "+extension", "MIT-SHM", "-auth", "/dev/null"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise AssertionError("the private X server did not start")
        self.display = ":" + number
        self.saved_display = os.environ["DISPLAY"]
        os.environ["DISPLAY"] = self.display
        self.window_manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL)
        qh_e2e.wait_for(lambda: "window id" in qh_e2e.run(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False).stdout,
            timeout=10, what="the window manager")

    def take_away(self):
        # Ended as a session ends: the server closes every connection and removes its socket
        # and lock file, which SIGKILL would leave behind for the next server to trip over.
        self.server.terminate()
        self.server.wait(timeout=10)

    def close(self):
        os.environ["DISPLAY"] = self.saved_display
        for process in (self.window_manager, self.server):
            if process.poll() is None:
                process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


class RecordingEndsTest(E2ETestCase):
    start_recording_from_the_menu = test_recording.RecordingTest.start_recording_from_the_menu
    print_in_terminal = test_recording.RecordingTest.print_in_terminal

    def setUp(self):
        super().setUp()
        self.others = []

    def tearDown(self):
        for process in self.others:
            if process.poll() is None:
                process.kill()
            process.wait()
        super().tearDown()

    def recording_under_way(self, program, name):
        """Starts a recording into name and waits until its first pass is done (the recording
        icon replaces the window's own 500 ms after the start; the first pass runs at once);
        returns the name of its part file."""
        window = program.start()

        def icon():
            return qh_e2e.run("xprop", "-id", str(window), "_NET_WM_ICON", check=False).stdout
        own_icon = icon()
        self.start_recording_from_the_menu(program, window, name)
        qh_e2e.wait_for(lambda: icon() != own_icon, timeout=10, what="the recording icon")
        folder = program.path(RECORDINGS)
        return qh_e2e.wait_for(
            lambda: [p for p in part_files(folder) if os.path.getsize(os.path.join(folder, p)) > 0],
            timeout=10, what="the part file")[0]

    def test_sigterm_sigint_or_sighup_while_recording_finishes_the_file(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name):
                program = self.program()
                self.print_in_terminal(program.folder, lines=1)  # something on the black screen
                self.recording_under_way(program, "terminated")
                os.kill(program.process.pid, number)
                self.assertEqual(program.wait_exit(timeout=30), 0)
                self.assertGreaterEqual(
                    test_recording.check(program.path(RECORDINGS, "terminated.exe"))["frames"], 1)
                self.assertEqual(os.listdir(program.path(RECORDINGS)), ["terminated.exe"])

    def test_losing_the_x_server_while_recording_finishes_the_file(self):
        display = PrivateDisplay()
        try:
            program = self.program()
            self.print_in_terminal(program.folder, lines=1)  # something on the black screen
            self.recording_under_way(program, "no-server")
            display.take_away()
            program.wait_exit(timeout=30)  # Qt ends the program; its status is Qt's
        finally:
            display.close()
        self.assertGreaterEqual(test_recording.check(program.path(RECORDINGS, "no-server.exe"))["frames"], 1)
        self.assertEqual(os.listdir(program.path(RECORDINGS)), ["no-server.exe"])

    def test_the_part_file_of_a_killed_recording_without_a_whole_block_is_removed(self):
        program = self.program()
        killed = self.recording_under_way(program, "killed")
        program.process.kill()
        program.process.wait()
        folder = program.path(RECORDINGS)
        self.assertIn(killed, part_files(folder))

        # What the next start must leave: a part file another recorder holds locked; and what
        # it must name: one that holds a finished recording whose recorder was killed before
        # it could give it its name.
        with open(os.path.join(folder, ".busy.exe.0123abcd.part"), "wb") as busy:
            busy.write(b"being written")
            busy.flush()
            fcntl.flock(busy, fcntl.LOCK_EX)
            with open(os.path.join(folder, ".done.exe.4567cdef.part"), "wb") as done:
                done.write(b"a whole recording" + ARCHIVE_END)

            program.start()
            qh_e2e.wait_for(lambda: killed not in part_files(folder), timeout=10,
                            what="the killed recording's part file to go")
            self.assertEqual(part_files(folder), [".busy.exe.0123abcd.part"])
            with open(os.path.join(folder, "done.exe"), "rb") as done:
                self.assertEqual(done.read(), b"a whole recording" + ARCHIVE_END)

    def test_a_killed_recording_is_completed_up_to_its_last_whole_block_at_the_next_start(self):
        # Random text over most of the screen: every pass changes nearly every row, so blocks
        # (16 MB of records each) are written within seconds.
        noise = subprocess.Popen(
            ["xterm", "-geometry", "240x70+0+0", "-e", "sh", "-c",
             "while true; do head -c 20000 /dev/urandom | base64 -w 238; done"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.others.append(noise)
        qh_e2e.wait_for(lambda: qh_e2e.visible_windows(noise.pid), timeout=15, what="the terminal")
        program = self.program()
        killed = self.recording_under_way(program, "killed")
        folder = program.path(RECORDINGS)
        qh_e2e.wait_for(lambda: os.path.getsize(os.path.join(folder, killed)) > 20_000_000,
                        timeout=120, what="whole blocks in the part file")
        program.process.kill()
        program.process.wait()
        noise.kill()

        program.start()
        qh_e2e.wait_for(lambda: "killed.exe" in os.listdir(folder), timeout=30,
                        what="the completed recording")
        self.assertEqual(part_files(folder), [])
        found = test_recording.check(os.path.join(folder, "killed.exe"))
        self.assertGreaterEqual(found["blocks"], 1)
        self.assertGreaterEqual(found["frames"], found["blocks"])
        self.assertEqual((found["width"], found["height"]), (1920, 1080))


if __name__ == "__main__":
    qh_e2e.main()
