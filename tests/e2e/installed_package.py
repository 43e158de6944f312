"""The installed Debian package, used by an unprivileged user as a new user would: the program
from /usr/bin comes up with its skin, saves its options into the user's config folder, captures
into the pictures folder, records into the videos folder, and the recording plays itself. Also
the desktop entry, icons, metainfo and man page it installs.

Needs root (it creates the user) and the package installed from this build; scripts/test builds
it with cpack, installs it with apt and runs this module on a private Xvfb."""
import configparser
import os
import unittest

from PIL import Image

import qh_e2e
from test_skin import START_UP_SKIN, skin_palette

PROGRAM = "/usr/bin/qinghe"
APP_ID = "org.qinghe.QingHe"
USER = "qh-installed-e2e"
PICTURES = "截屏文件"
RECORDINGS = "录象文件"
SHARE = "/usr/share"


def use_options(pid, window, choose_automatic):
    """程序设置 → 保存选项, automatic saving chosen or not, then 保 存."""
    qh_e2e.use_menu_bar(pid, window, ("Right", "Right", "Return"))
    options = qh_e2e.wait_for(lambda: qh_e2e.windows_named("选项"), what="the options")[0]
    qh_e2e.wait_managed(options)
    # 单选框2 on the page, below the tab bar; 保 存 on the dialog (shell/options_dialog.cpp).
    if choose_automatic:
        qh_e2e.run("xdotool", "mousemove", "--window", str(options), "30", "72", "click", "1")
    qh_e2e.run("xdotool", "mousemove", "--window", str(options), "152", "172", "click", "1")
    qh_e2e.wait_for(lambda: not qh_e2e.windows_named("选项"), what="the options to close")


class InstalledPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.environ.get("DISPLAY"):
            raise AssertionError("no DISPLAY: run through scripts/with-xvfb")
        if not os.path.exists(PROGRAM):
            raise AssertionError(f"{PROGRAM} is missing: install the package first")

    def setUp(self):
        self.processes = []
        self.user = qh_e2e.UnprivilegedUser(USER)  # a fresh account: an empty home folder

    def tearDown(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
            process.wait()
            process.stdout.close()
        self.user.remove_folders()

    def start(self, *command):
        process = self.user.start(*command)
        self.processes.append(process)
        return process

    def test_the_desktop_entry_icons_metainfo_and_man_page_are_installed_and_valid(self):
        desktop = os.path.join(SHARE, "applications", APP_ID + ".desktop")
        metainfo = os.path.join(SHARE, "metainfo", APP_ID + ".metainfo.xml")
        qh_e2e.run("desktop-file-validate", desktop)
        qh_e2e.run("appstreamcli", "validate", "--no-net", metainfo)
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(desktop, encoding="utf-8")
        entry = entry["Desktop Entry"]
        self.assertEqual(entry["Name"], "青禾影匠")
        self.assertEqual(entry["Categories"], "Graphics;Utility;")
        self.assertEqual(entry["Icon"], APP_ID)
        self.assertEqual(entry["Exec"], "qinghe")
        for size in (16, 22, 24, 32, 48, 64, 128, 256):
            with self.subTest(size=size):
                path = os.path.join(SHARE, "icons", "hicolor", f"{size}x{size}", "apps", APP_ID + ".png")
                with Image.open(path) as icon:
                    self.assertEqual(icon.size, (size, size))
        self.assertTrue(os.path.exists(os.path.join(SHARE, "icons", "hicolor", "scalable", "apps",
                                                    APP_ID + ".svg")))
        page = qh_e2e.run("man", "-P", "cat", "qinghe", timeout=60).stdout
        for word in ("--capture", "--stop-recording", "config.ini", PICTURES, RECORDINGS):
            self.assertIn(word, page)

        # The entry finds the running program's windows by their class.
        program = self.start(PROGRAM)
        window = qh_e2e.window_of(program, qh_e2e.TITLE)
        wm_class = qh_e2e.run("xprop", "-id", str(window), "WM_CLASS").stdout
        self.assertEqual(wm_class.split("=", 1)[1].split(",")[1].strip().strip('"'),
                         entry["StartupWMClass"])

    def test_an_unprivileged_user_captures_records_and_plays_in_the_users_own_folders(self):
        program = self.start(PROGRAM)
        window = qh_e2e.window_of(program, qh_e2e.TITLE)
        qh_e2e.wait_managed(window)
        pid = program.pid
        home = self.user.in_home

        # Dressed with the start-up skin although /usr/bin is not the user's to write.
        x, y, width, height = qh_e2e.window_geometry(window)
        shot = qh_e2e.screenshot()
        view_top = next(row for row in range(y + 30, y + height)
                        if shot.getpixel((x + 5, row)) == (0, 0, 0))
        client_top = view_top - 42
        self.assertEqual(shot.getpixel((x + 797, client_top + 20)),
                         skin_palette(START_UP_SKIN)["Window"])
        # The working folders are the user's; nothing was written beside the program.
        self.assertTrue(os.path.isdir(home("Pictures", PICTURES)))
        self.assertTrue(os.path.isdir(home("Videos", RECORDINGS)))
        self.assertEqual(os.stat(home("Pictures", PICTURES)).st_uid, self.user.uid)
        for name in ("SkinH_EL.dll", "config.ini", PICTURES, RECORDINGS):
            self.assertFalse(os.path.exists(os.path.join("/usr/bin", name)), name)

        # Automatic saving chosen and saved, into the user's config folder.
        use_options(pid, window, choose_automatic=True)
        pictures = home("Pictures", PICTURES)
        with open(home(".config", "qinghe", "config.ini"), encoding="utf-8") as f:
            self.assertEqual(f.read(), f"[Save]\nMethod=auto\nPath={pictures}/\nMode=bmp\n")

        # F10: the screen, saved as BMP into the pictures folder.
        qh_e2e.run("xdotool", "key", "F10")
        saved = qh_e2e.wait_for(lambda: [n for n in os.listdir(pictures) if n.endswith(".bmp")],
                                timeout=15, what="the saved capture")
        self.assertEqual(qh_e2e.wait_for_picture(os.path.join(pictures, saved[0])), "BMP")

        # 捕获操作 → 开始录象: the dialog opens in the videos folder; F5 ends the recording.
        qh_e2e.wait_for(lambda: "Normal" in qh_e2e.run("xprop", "-id", str(window), "WM_STATE").stdout,
                        what="the main window back")
        qh_e2e.use_menu_bar(pid, window, ("Down", "Return"))
        dialog = qh_e2e.wait_for(lambda: qh_e2e.windows_named("请输入文件名"), what="the dialog")[0]
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(dialog))
        qh_e2e.run("xdotool", "key", "ctrl+a")
        qh_e2e.run("xdotool", "type", "--delay", "20", "installed")
        qh_e2e.run("xdotool", "key", "Return")
        qh_e2e.wait_for(lambda: "window state: Iconic" in qh_e2e.run(
            "xprop", "-id", str(window), "WM_STATE").stdout, what="minimised")
        recordings = home("Videos", RECORDINGS)
        qh_e2e.wait_for(lambda: os.listdir(recordings), what="the recording under way")
        qh_e2e.run("xdotool", "key", "F5")
        recording = os.path.join(recordings, "installed.exe")
        qh_e2e.wait_for(lambda: os.path.exists(recording), timeout=30, what="the recording")
        self.assertEqual(os.stat(recording).st_uid, self.user.uid)

        # The recording, run by the user, plays itself to "播放完毕".
        player = self.start(recording)
        box = qh_e2e.wait_for(lambda: next((w for w in qh_e2e.visible_windows(player.pid)
                                            if qh_e2e.window_name(w) == "信息"), None),
                              timeout=60, what='"播放完毕"')
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(box), check=False)
        qh_e2e.run("xdotool", "key", "--clearmodifiers", "Return")
        self.assertEqual(player.wait(timeout=15), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
