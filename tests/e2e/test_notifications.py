"""Notices on the desktop: after an automatic save the file's name (a click on the notice opens
its folder), after a recording its path; with no notification server, silence. A private
session bus, Debian's dunst as the server on the test display, and dbus-monitor listening."""
import os
import shutil
import stat
import subprocess
import tempfile

import qh_e2e
from qh_e2e import E2ETestCase
import test_recording

# A session bus of the test's own that starts nothing by itself: the server runs only when the
# test starts it.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# A left click runs the notice's default action, as it does on the common desktops.
DUNST_CONFIG = """[global]
    font = WenQuanYi Micro Hei 11
    width = 400
    origin = top-right
    offset = 10x10
    mouse_left_click = do_action, close_current
[urgency_normal]
    timeout = 0
"""

# Stands in for the desktop's opener: notes what it was asked to open.
FAKE_XDG_OPEN = """#!/bin/sh
printf '%s\\n' "$@" >> "{log}"
"""


class NotificationsTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.scratch = tempfile.mkdtemp(prefix="qinghe-notify-")
        self.others = []
        self.saved_env = dict(os.environ)
        config = os.path.join(self.scratch, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(folder=self.scratch))
        bus = subprocess.Popen(["dbus-daemon", "--config-file", config, "--nofork",
                                "--print-address=1"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
        self.others.append(bus)
        address = bus.stdout.readline().strip()
        self.assertTrue(address.startswith("unix:"), address)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address

        bin_dir = os.path.join(self.scratch, "bin")
        os.mkdir(bin_dir)
        self.opened_log = os.path.join(self.scratch, "opened.txt")
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w") as f:
            f.write(FAKE_XDG_OPEN.format(log=self.opened_log))
        os.chmod(opener, stat.S_IRWXU)
        os.environ["PATH"] = bin_dir + os.pathsep + os.environ["PATH"]

        self.monitor_log = os.path.join(self.scratch, "monitor.txt")
        self.monitor_out = open(self.monitor_log, "w")
        self.others.append(subprocess.Popen(
            # Line-buffered: the test reads the log while the monitor runs.
            ["stdbuf", "-oL", "dbus-monitor", "--session", "interface='org.freedesktop.Notifications'"],
            stdout=self.monitor_out, stderr=subprocess.STDOUT))
        qh_e2e.wait_for(lambda: "NameAcquired" in self.monitor() or "signal" in self.monitor(),
                        what="dbus-monitor to listen")
        self.pictures = os.path.join(self.scratch, "pictures")
        os.mkdir(self.pictures)

    def tearDown(self):
        super().tearDown()
        for process in reversed(self.others):
            process.kill()
            process.wait()
        self.monitor_out.close()
        os.environ.clear()
        os.environ.update(self.saved_env)
        shutil.rmtree(self.scratch, ignore_errors=True)

    def monitor(self):
        with open(self.monitor_log, encoding="utf-8", errors="replace") as f:
            return f.read()

    def start_server(self):
        config = os.path.join(self.scratch, "dunstrc")
        with open(config, "w") as f:
            f.write(DUNST_CONFIG)
        self.others.append(subprocess.Popen(["dunst", "-config", config],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        qh_e2e.wait_for(lambda: "org.freedesktop.Notifications" in qh_e2e.run(
            "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
            "org.freedesktop.DBus.ListNames", check=False).stdout, what="dunst on the bus")

    def start_saving_program(self):
        def prepare(folder):
            with open(os.path.join(folder, "config.ini"), "w") as f:
                f.write(f"[Save]\nMethod=auto\nPath={self.pictures}\nMode=bmp\n")
        program = self.program(prepare)
        window = program.start()
        return program, window

    def capture_and_wait_for_file(self):
        def pictures():
            # Not the hidden name a file has while it is written.
            return {n for n in os.listdir(self.pictures) if not n.startswith(".")}
        before = pictures()
        qh_e2e.run("xdotool", "key", "F10")
        new = qh_e2e.wait_for(lambda: pictures() - before, timeout=20,
                              what="the automatically saved picture")
        return new.pop()

    def dunst_windows(self):
        return [int(w) for w in qh_e2e.run("xdotool", "search", "--onlyvisible", "--class",
                                           "Dunst", check=False).stdout.split()]

    def test_an_automatic_save_is_announced_and_a_click_opens_its_folder(self):
        self.start_server()
        program, window = self.start_saving_program()
        name = self.capture_and_wait_for_file()

        # The notice names the file and offers its folder as the default action.
        qh_e2e.wait_for(lambda: "member=Notify" in self.monitor() and name in self.monitor(),
                        what="the Notify call with the file's name")
        log = self.monitor()
        self.assertIn('string "截屏图片已保存"', log)
        self.assertIn('string "default"', log)
        self.assertIn('string "青禾影匠"', log)
        notice = qh_e2e.wait_for(self.dunst_windows, what="dunst's notice on the screen")[0]
        if os.environ.get("QH_E2E_SHOTS"):  # a picture of the notice, for a person to look at
            qh_e2e.run("import", "-window", "root", os.environ["QH_E2E_SHOTS"], check=False)

        # A click on it: the server reports the default action and the folder opens.
        x, y, width, height = qh_e2e.window_geometry(notice)
        qh_e2e.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2),
                   "click", "1")
        qh_e2e.wait_for(lambda: "member=ActionInvoked" in self.monitor(),
                        what="the server to report the click")
        qh_e2e.wait_for(lambda: os.path.exists(self.opened_log), what="the folder to be opened")
        with open(self.opened_log) as f:
            self.assertEqual(f.read().split("\n")[0], "file://" + self.pictures)

    def test_a_finished_recording_is_announced_with_its_path(self):
        self.start_server()
        program = self.program()
        window = program.start()
        test_recording.RecordingTest.start_recording_from_the_menu(self, program, window, "notice")
        recording = program.path(test_recording.RECORDINGS, "notice.exe")
        qh_e2e.run("xdotool", "key", "F5")
        qh_e2e.wait_for(lambda: os.path.exists(recording), timeout=30,
                        what="the finished recording")
        qh_e2e.wait_for(lambda: f'string "{recording}"' in self.monitor(),
                        what="the Notify call with the recording's path")
        self.assertIn('string "录象文件已保存"', self.monitor())
        qh_e2e.wait_for(self.dunst_windows, what="dunst's notice on the screen")

    def test_without_a_notification_server_the_save_goes_on_in_silence(self):
        program, window = self.start_saving_program()
        self.capture_and_wait_for_file()
        # The program asked, nobody answered, and nothing was said to the user: the main
        # window is its only window.
        qh_e2e.wait_for(lambda: "member=Notify" in self.monitor(), what="the Notify call")
        self.assertEqual(qh_e2e.visible_windows(program.process.pid), [window])
        self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    qh_e2e.main()
