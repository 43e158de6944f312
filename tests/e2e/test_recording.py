"""Recording with the real program on Xvfb + openbox: 捕获操作 → 开始录象, a name typed into
the real save dialog, a terminal printing for a few seconds, F5; then the file is checked as
the player reads it, its last frame is compared with the screen, and the file is run: the
player plays it to "播放完毕"."""
import ctypes
import os
import subprocess
import time

from PIL import Image, ImageChops

import qh_e2e
from qh_e2e import E2ETestCase

CHECK = os.path.join(qh_e2e.BIN_DIR, "qh-recording-check")
RECORDINGS = "录象文件"
# The terminal, top left, out of the way of the centred main window and of the busy note.
TERMINAL = (0, 0, 500, 300)


def check(recording, png=None):
    result = subprocess.run([CHECK, recording] + ([png] if png else []), capture_output=True,
                            text=True, timeout=60)
    if result.returncode != 0:
        raise AssertionError(f"{recording} is no sound recording: {result.stderr}")
    facts = {}
    for line in result.stdout.splitlines():
        key, *values = line.split()
        facts[key] = int(values[0]) if len(values) == 1 else tuple(int(v) for v in values)
    return facts


def window_icon(window_id):
    return qh_e2e.run("xprop", "-id", str(window_id), "_NET_WM_ICON").stdout


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def close_like_the_close_button(window_id):
    """Sends the window WM_DELETE_WINDOW, as the window manager does for its close button
    (without activating the window, which would stop the recording by itself)."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    event = _ClientMessage(type=33, window=window_id, format=32)  # ClientMessage
    event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window_id, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


class RecordingTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.others = []

    def tearDown(self):
        for process in self.others:
            if process.poll() is None:
                process.kill()
            process.wait()
            if process.stdout:
                process.stdout.close()
        super().tearDown()

    def print_in_terminal(self, folder, lines):
        """An xterm that prints a numbered line every 0.2 s, then stays still; returns once it
        has printed the last line."""
        done = os.path.join(folder, "terminal-done")
        script = (f"for i in $(seq 1 {lines}); do echo recorded line $i; sleep 0.2; done; "
                  f"touch '{done}'; exec sleep 600")
        process = subprocess.Popen(["xterm", "-geometry", "80x20+0+0", "-bg", "white", "-fg", "black",
                                    "-e", "sh", "-c", script])
        self.others.append(process)
        qh_e2e.wait_for(lambda: qh_e2e.visible_windows(process.pid), timeout=15, what="the terminal")
        qh_e2e.wait_for(lambda: os.path.exists(done), timeout=15 + lines * 0.5,
                        what="the terminal's last line")

    def start_recording_from_the_menu(self, program, window, name):
        """捕获操作 → 开始录象, the name typed into the real save dialog; returns once the main
        window is minimised and the recording runs."""
        # The first item of the first menu.
        qh_e2e.use_menu_bar(program.process.pid, window, ("Down", "Return"))
        dialog = qh_e2e.wait_for(lambda: qh_e2e.windows_named("请输入文件名"), timeout=10,
                                 what="the save dialog")[0]
        # The dialog opens in the recordings folder; the typed name gets the extension exe.
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(dialog))
        qh_e2e.run("xdotool", "key", "ctrl+a")
        qh_e2e.run("xdotool", "type", "--delay", "20", name)
        qh_e2e.run("xdotool", "key", "Return")
        qh_e2e.wait_for(lambda: not qh_e2e.windows_named("请输入文件名"), timeout=10,
                        what="the dialog to close")
        qh_e2e.wait_for(lambda: (lambda props: "_NET_WM_STATE_HIDDEN" in props
                                 and "window state: Iconic" in props)(qh_e2e.run(
            "xprop", "-id", str(window), "_NET_WM_STATE", "WM_STATE").stdout), timeout=10,
            what="minimised")

    def test_a_recording_started_from_the_menu_and_stopped_with_f5_plays_itself(self):
        program = self.program()
        window = program.start()
        self.start_recording_from_the_menu(program, window, "demo")

        # The terminal prints for three seconds, then the screen stays still for a few passes,
        # with the pointer resting where x and y differ.
        self.print_in_terminal(program.folder, lines=15)
        qh_e2e.run("xdotool", "mousemove", "1234", "567")
        screen = qh_e2e.settled_screenshot()
        # Passes come on the recorder's own clock, unseen from here: time for two or more of
        # the still screen.
        time.sleep(1.2)

        recording = program.path(RECORDINGS, "demo.exe")
        self.assertFalse(os.path.exists(recording))  # written under another name until complete
        self.assertEqual(qh_e2e.grab_probe("F5"), 3)  # the stop key is ours while it records
        qh_e2e.run("xdotool", "key", "F5")
        qh_e2e.wait_for(lambda: os.path.exists(recording), timeout=30, what="the finished recording")
        self.assertEqual(qh_e2e.grab_probe("F5"), 0)  # and free again once it has stopped
        # Nothing else was left in the folder, and the window stays minimised.
        self.assertEqual(os.listdir(program.path(RECORDINGS)), ["demo.exe"])
        self.assertTrue(os.access(recording, os.X_OK))

        last_frame = os.path.join(program.folder, "last.png")
        facts = check(recording, last_frame)
        self.assertEqual((facts["width"], facts["height"]), screen.size)
        self.assertGreaterEqual(facts["changed_frames"], 5)  # the terminal printing
        self.assertEqual(facts["last_pointer"], (1234, 567))
        with Image.open(last_frame) as frame:
            frame = frame.convert("RGB")
            self.assertIsNone(ImageChops.difference(frame.crop(TERMINAL), screen.crop(TERMINAL)).getbbox())
            # The rest of the screen too, but for the place where the main window was.
            self.assertEqual(frame.getpixel((1900, 1060)), screen.getpixel((1900, 1060)))

        # The recording plays itself to the end.
        player = subprocess.Popen([recording], cwd=program.folder, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT,
                                  env={k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"})
        self.others.append(player)

        def finished_box():
            if player.poll() is not None:
                raise AssertionError(f"the player ended early ({player.returncode}): "
                                     + player.stdout.read().decode())
            return next((w for w in qh_e2e.visible_windows(player.pid) if qh_e2e.window_name(w) == "信息"), None)
        box = qh_e2e.wait_for(finished_box, timeout=120, what='"播放完毕"')
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(box), check=False)
        qh_e2e.run("xdotool", "key", "--clearmodifiers", "Return")
        self.assertEqual(player.wait(timeout=15), 0)

    def test_exit_while_recording_finishes_the_file(self):
        program = self.program()
        window = program.start()
        self.start_recording_from_the_menu(program, window, "closing")
        self.print_in_terminal(program.folder, lines=5)

        # The main window is closed while it is minimised (its close button's message): the
        # program finishes the recording before it ends.
        close_like_the_close_button(window)
        self.assertEqual(program.wait_exit(timeout=30), 0)
        facts = check(program.path(RECORDINGS, "closing.exe"))
        self.assertGreaterEqual(facts["frames"], 1)


    def test_bringing_the_main_window_back_stops_the_recording(self):
        program = self.program()
        window = program.start()
        icon = window_icon(window)
        self.start_recording_from_the_menu(program, window, "restored")
        # Recording: the window's icon blinks.
        qh_e2e.wait_for(lambda: window_icon(window) != icon, what="the recording icon")
        recording = program.path(RECORDINGS, "restored.exe")
        self.assertFalse(os.path.exists(recording))
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(window))  # as from the task bar
        qh_e2e.wait_for(lambda: os.path.exists(recording), timeout=30, what="the finished recording")
        self.assertGreaterEqual(check(recording)["frames"], 1)
        self.assertIsNone(program.process.poll())  # the program goes on


if __name__ == "__main__":
    qh_e2e.main()
