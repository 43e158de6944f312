"""The command line of the real program on Xvfb + openbox: --help and --version, a second start
that brings the first program's window to the front, --capture handed to the running program
(or starting it), and --stop-recording ending a recording."""
import os

from PIL import Image, ImageChops

import qh_e2e
from qh_e2e import E2ETestCase
from test_captures import PatternWindow, Terminal, frame_of, outer_rect
import test_recording
from test_window_states import active_window, wm_state

PICTURES = "截屏文件"
RECORDINGS = "录象文件"


def automatic_bmp(folder):
    with open(os.path.join(folder, "config.ini"), "w", encoding="utf-8") as f:
        f.write(f"[Save]\nMethod=auto\nPath={os.path.join(folder, PICTURES)}\nMode=bmp\n")


def same(a, b):
    return a.size == b.size and ImageChops.difference(a, b).getbbox() is None


def main_windows():
    return [w for w in qh_e2e.windows_named("青禾影匠") if qh_e2e.window_title(w) == qh_e2e.TITLE]


class CommandLineTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.pattern = PatternWindow(0, 0, 400, 300, 6)

    def tearDown(self):
        super().tearDown()
        self.pattern.close()

    def next_picture(self, program, taken):
        folder = program.path(PICTURES)

        def new_bmp():
            names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
            return next((n for n in names if n.endswith(".bmp") and n not in taken), None)
        name = qh_e2e.wait_for(new_bmp, timeout=15, what="the automatically saved picture")
        taken.add(name)
        path = os.path.join(folder, name)
        qh_e2e.wait_for_picture(path)
        with Image.open(path) as picture:
            return picture.convert("RGB")

    def test_help_and_version_print_their_text_and_end(self):
        program = self.program()
        result = program.run("--help")
        self.assertEqual(result.returncode, 0)
        for text in ("--capture screen", "--capture region", "--stop-recording", "全屏截图",
                     "capture the whole screen"):
            self.assertIn(text, result.stdout)
        result = program.run("--version")
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout, r"^青禾影匠 \(qinghe\) \d")
        result = program.run("--capture", "desktop")
        self.assertEqual(result.returncode, 2)
        self.assertIn("desktop", result.stderr)
        self.assertIn("--help", result.stderr)
        self.assertEqual(main_windows(), [])  # none of them started the program

    def test_stop_recording_without_a_running_program_starts_nothing(self):
        result = self.program().run("--stop-recording")
        self.assertEqual(result.returncode, 0)
        self.assertIn("没有在运行", result.stderr)
        self.assertEqual(main_windows(), [])

    def test_a_second_start_brings_the_first_programs_window_to_the_front_and_ends(self):
        first = self.program()
        window = first.start()
        qh_e2e.run("xdotool", "windowminimize", "--sync", str(window))
        qh_e2e.wait_for(lambda: wm_state(window) == "Iconic", what="minimised")

        # Another copy of the program, as a second launcher of the desktop would start it.
        result = self.program().run()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        qh_e2e.wait_for(lambda: wm_state(window) == "Normal", what="the window restored")
        qh_e2e.wait_for(lambda: active_window() == window, what="the window in front")
        self.assertEqual(main_windows(), [window])
        self.assertIsNone(first.process.poll())

    def test_capture_requests_go_to_the_running_program(self):
        program = self.program(automatic_bmp)
        window = program.start()
        # Out of the way: the screen then holds the pattern and nothing that moves.
        qh_e2e.run("xdotool", "windowminimize", "--sync", str(window))
        taken = set()
        screen = qh_e2e.settled_screenshot()

        result = program.run("--capture", "screen")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(same(self.next_picture(program, taken), screen))

        qh_e2e.run("xdotool", "mousemove", "1000", "700")
        self.assertEqual(program.run("--capture=region").returncode, 0)
        qh_e2e.wait_for(lambda: same(qh_e2e.screenshot(), screen) and len(
            qh_e2e.visible_windows(program.process.pid)) == 1, what="the overlay")
        qh_e2e.run("xdotool", "mousemove", "50", "40", "mousedown", "1")
        qh_e2e.run("xdotool", "mousemove", "154", "94", "mouseup", "1")
        self.assertTrue(same(self.next_picture(program, taken),
                             self.pattern.image().crop((52, 42, 152, 92))))
        self.assertIsNone(program.process.poll())

    def test_a_capture_asked_for_when_none_runs_starts_the_program_first(self):
        screen = qh_e2e.settled_screenshot()
        program = self.program(automatic_bmp)
        program.start(args=("--capture", "screen"))
        picture = self.next_picture(program, set())
        # The whole screen, without the program's own window, which is back afterwards.
        self.assertTrue(same(picture, screen))
        qh_e2e.wait_for(main_windows, what="the main window after the capture")
        self.assertIsNone(program.process.poll())

    def test_a_window_capture_asked_for_when_none_runs_takes_the_users_window(self):
        terminal = Terminal("qh-e2e-shortcut", "20x5+500+400")
        self.addCleanup(terminal.close)
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(terminal.window))
        fx, fy, fw, fh = outer_rect(frame_of(terminal.window))
        expected = qh_e2e.settled_screenshot().crop((fx, fy, fx + fw, fy + fh))
        program = self.program(automatic_bmp)
        program.start(args=("--capture", "window"))
        self.assertTrue(same(self.next_picture(program, set()), expected))

    def test_stop_recording_ends_the_running_programs_recording(self):
        program = self.program()
        window = program.start()
        test_recording.RecordingTest.start_recording_from_the_menu(self, program, window, "shortcut")
        recording = program.path(RECORDINGS, "shortcut.exe")
        self.assertFalse(os.path.exists(recording))

        result = self.program().run("--stop-recording")
        self.assertEqual(result.returncode, 0, result.stderr)
        qh_e2e.wait_for(lambda: os.path.exists(recording), timeout=30, what="the finished recording")
        # As with F5, the window stays minimised and the program goes on.
        self.assertEqual(wm_state(window), "Iconic")
        self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    qh_e2e.main()
