"""Hot keys in a Wayland session: the real program on a headless KDE Plasma desktop asks the
GlobalShortcuts portal for its keys; keys pressed into KWin as a keyboard presses them start
captures, which save pictures automatically. The keys chosen in config.ini are the ones bound."""
import os
import shutil
import stat
import tempfile
import unittest

from PIL import Image

import wayland_desktop
from wayland_desktop import BIN_DIR, wait_for

PICTURES = "截屏文件"
# Linux input key codes, as KWin's fake input takes them.
KEY_F9, KEY_F10 = 67, 68
KEY_LEFTCTRL, KEY_LEFTALT, KEY_A = 29, 56, 30


class KdeDesktop(wayland_desktop.GnomeDesktop):
    """KDE Plasma 5.27 (kwin_wayland --virtual), which lets one program press keys into it."""

    kind = "kde"

    def __init__(self, key_program):
        super().__init__()
        self.env["QH_WL_FAKEKEY"] = key_program

    def shortcut_names(self):
        """The shortcuts KDE keeps for the program (its portal sessions' group "qinghe")."""
        out = self.run("gdbus", "call", "--session", "--dest", "org.kde.kglobalaccel",
                       "--object-path", "/component/qinghe", "--method",
                       "org.kde.kglobalaccel.Component.shortcutNames").stdout
        return set(name.strip(" '") for name in out.strip("()[],\n").split(",") if name.strip())


@unittest.skipUnless(os.path.exists(os.path.join(BIN_DIR, "qh-kwin-fake-key")),
                     "qh-kwin-fake-key was not built (wayland-scanner, plasma-wayland-protocols)")
class WaylandHotKeysTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # KWin checks the program's own path against the desktop file: a copy every user reads.
        cls.tools = tempfile.mkdtemp(prefix="qinghe-keys-")
        os.chmod(cls.tools, 0o755)
        cls.key_program = os.path.join(cls.tools, "qh-kwin-fake-key")
        shutil.copy2(os.path.join(BIN_DIR, "qh-kwin-fake-key"), cls.key_program)
        os.chmod(cls.key_program, 0o755 | stat.S_IXOTH)
        cls.desktop = KdeDesktop(cls.key_program)
        try:
            cls.desktop.start()
        except BaseException:
            cls.desktop.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()
        shutil.rmtree(cls.tools, ignore_errors=True)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qinghe-wl-keys-")
        shutil.copy2(os.path.join(BIN_DIR, "qinghe"), self.folder)
        self.program = None

    def tearDown(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait(timeout=10)
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, hot_keys=""):
        """The program with automatic BMP saving and these [HotKeys] lines, once KDE holds the
        shortcuts it asked for."""
        pictures = os.path.join(self.folder, PICTURES)
        with open(os.path.join(self.folder, "config.ini"), "w", encoding="utf-8") as f:
            f.write(f"[Save]\nMethod=auto\nPath={pictures}/\nMode=bmp\n")
            if hot_keys:
                f.write("[HotKeys]\n" + hot_keys)
        self.desktop.own(self.folder)
        if self.program and self.program.poll() is None:
            self.program.terminate()
            self.program.wait(timeout=10)
        self.program = self.desktop.spawn(os.path.join(self.folder, "qinghe"), cwd=self.folder)

    def press(self, *codes):
        result = self.desktop.run(self.key_program, *map(str, codes))
        self.assertEqual(result.returncode, 0, result.stderr)

    def pictures(self):
        try:
            return sorted(os.listdir(os.path.join(self.folder, PICTURES)))
        except FileNotFoundError:
            return []

    def wait_for_pictures(self, count):
        wait_for(lambda: len(self.pictures()) >= count, timeout=20,
                 what=f"{count} saved picture(s)")
        return self.pictures()

    def test_the_default_f10_and_a_chosen_key_capture_through_the_portal(self):
        self.start()
        wait_for(lambda: {"qinghe-f10", "qinghe-f11", "qinghe-f12"} <= self.desktop.shortcut_names(),
                 timeout=30, what="KDE to hold the program's keys")
        self.assertNotIn("qinghe-f5", self.desktop.shortcut_names())  # only while recording
        # F9 is not one of the keys; F10 after it captures, and is the only one that did.
        self.press(KEY_F9)
        self.press(KEY_F10)
        (picture,) = self.wait_for_pictures(1)
        with Image.open(os.path.join(self.folder, PICTURES, picture)) as image:
            self.assertEqual(image.size, (self.desktop.width, self.desktop.height))

        # The full-screen key chosen as Ctrl+Alt+A: that key captures.
        self.start("FullScreen=Ctrl+Alt+A\n")
        wait_for(lambda: "qinghe-ctrl-alt-a" in self.desktop.shortcut_names(), timeout=30,
                 what="KDE to hold Ctrl+Alt+A")
        self.press(KEY_LEFTCTRL, KEY_LEFTALT, KEY_A)
        self.assertEqual(len(self.wait_for_pictures(2)), 2)


if __name__ == "__main__":
    unittest.main(verbosity=2)
