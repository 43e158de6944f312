"""Hot keys of the user's choosing with the real program on Xvfb + openbox: a key chosen on
the hot-key page of 选项 captures at once and after a restart, the key it replaces goes back
to the other programs, and a change of the keyboard map leaves the keys working."""
import os
import select
import subprocess

import qh_e2e
from qh_e2e import E2ETestCase
from test_captures import PatternWindow

# Where the page's frame 外形框3 lies in the client area of 选项 (measured once: the tab bar of
# this platform's font, the page inside the tab control); the controls sit at their form
# places inside it.
PAGE_FRAME = (11, 32)


class KeyProbe:
    """A window of another program (xev) that reports the keys it receives."""

    def __init__(self):
        # Line-buffered: xev's output goes to a pipe here.
        self.process = subprocess.Popen(["stdbuf", "-oL", "xev", "-event", "keyboard", "-name",
                                         "qh-key-probe", "-geometry", "200x100+1500+50"],
                                        stdout=subprocess.PIPE)
        self.window = qh_e2e.wait_for(lambda: qh_e2e.windows_named("^qh-key-probe$"),
                                      what="the key probe window")[0]
        self.seen = b""

    def focus(self):
        """Gives it the keyboard; the pointer goes inside, where xev takes the keys."""
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(self.window))
        qh_e2e.run("xdotool", "mousemove", "--window", str(self.window), "100", "50")

    def received(self, keysym_name):
        """Whether a KeyPress of this key (xev: "keysym 0x..., F10)") has come."""
        # Read from the pipe itself: a buffered reader would hide lines from select.
        fd = self.process.stdout.fileno()
        while select.select([fd], [], [], 0)[0]:
            chunk = os.read(fd, 65536)
            if not chunk:
                break
            self.seen += chunk
        return any(block.startswith("KeyPress") and f", {keysym_name})" in block
                   for block in self.seen.decode(errors="replace").split("\n\n"))

    def close(self):
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()


class KeyMap:
    """The keyboard map of the display, swapped about by a test and put back afterwards."""

    def __init__(self):
        # "keycode N = ..." of every key as it was, and the codes a test changed: only those are
        # put back. Loading the whole map again sends every client a map change per key code,
        # which a program starting right after spends seconds on.
        self.saved = {int(line.split()[1]): line
                      for line in qh_e2e.run("xmodmap", "-pke").stdout.splitlines()
                      if line.startswith("keycode")}
        self.changed = set()

    @staticmethod
    def keycode_of(keysym_name):
        for line in qh_e2e.run("xmodmap", "-pke").stdout.splitlines():
            code, _, syms = line.partition("=")
            if syms.split()[:1] == [keysym_name]:
                return int(code.split()[1])
        raise AssertionError(f"{keysym_name} is not in the keyboard map")

    def swap(self, first, second):
        """Swaps the key codes of two keys, as a new layout moves keys about."""
        a, b = self.keycode_of(first), self.keycode_of(second)
        self.changed |= {a, b}
        qh_e2e.run("xmodmap", "-e", f"keycode {a} = {second}", "-e", f"keycode {b} = {first}")
        qh_e2e.wait_for(lambda: self.keycode_of(first) == b, what="the new keyboard map")

    def restore(self):
        if self.changed:
            lines = "".join(self.saved[code] + "\n" for code in sorted(self.changed))
            subprocess.run(["xmodmap", "-"], input=lines, text=True, check=True, timeout=30)
            self.changed.clear()


class HotKeysTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.helpers = []
        self.keymap = KeyMap()

    def tearDown(self):
        super().tearDown()
        for helper in self.helpers:
            helper.close()
        self.keymap.restore()

    def helper(self, thing):
        self.helpers.append(thing)
        return thing

    @staticmethod
    def wait_until_ours(key):
        """Waits until another client cannot grab key (as the keyboard map has it now): the
        program holds it. After a change of the map, it grabs again when it has heard of it."""
        qh_e2e.wait_for(lambda: qh_e2e.grab_probe(key) == 3, what=f"{key} to be ours")

    def captures_with(self, program, window, key, seed):
        """Presses key over a fresh pattern in the screen's corner; true when the view then
        shows the pattern (a full-screen capture)."""
        # One pattern at a time: the window manager may stack a new one below an older one.
        if getattr(self, "corner", None):
            self.helpers.remove(self.corner)
            self.corner.close()
        corner = self.corner = self.helper(PatternWindow(0, 0, 300, 200, seed))
        qh_e2e.run("xdotool", "key", "--clearmodifiers", key)
        qh_e2e.wait_for_view(window, corner.image(), f"the picture taken by {key}")
        return True

    def choose_full_screen_key_on_the_page(self, program, window):
        """程序设置 → 热键选项, then Ctrl + Alt + A for 全屏截图 (the first action) and 保 存."""
        qh_e2e.use_menu_bar(program.process.pid, window, ["Right", "Right", "Down", "Return"])
        dialog = qh_e2e.wait_for(lambda: qh_e2e.windows_named("^选项$"), what="选项")[0]
        qh_e2e.wait_managed(dialog)
        self.page_shot = qh_e2e.settled_screenshot()
        x, y, _, _ = qh_e2e.window_geometry(dialog)
        fx, fy = x + PAGE_FRAME[0], y + PAGE_FRAME[1]

        def click(cx, cy):
            qh_e2e.run("xdotool", "mousemove", str(cx), str(cy), "click", "1")
        click(fx + 83 + 8, fy + 91)   # Ctrl (选择框4)
        click(fx + 148 + 8, fy + 91)  # Alt (选择框3)
        click(fx + 200 + 29, fy + 90)  # the key (组合框2): its list opens
        qh_e2e.wait_for(lambda: len(qh_e2e.visible_windows(program.process.pid)) > 2,
                        what="the list of keys")
        qh_e2e.run("xdotool", "key", "Home", "Return")  # "A", the first
        qh_e2e.wait_for(lambda: len(qh_e2e.visible_windows(program.process.pid)) == 2,
                        what="the list to close")
        self.choice_shot = qh_e2e.screenshot()
        click(x + 120 + 32, y + 162 + 10)  # 保 存
        qh_e2e.wait_for(lambda: not qh_e2e.windows_named("^选项$"), what="选项 to close")

    def test_a_chosen_key_captures_frees_f10_and_survives_a_restart_and_a_new_keymap(self):
        program = self.program()
        window = program.start()
        self.assertEqual(qh_e2e.grab_probe("F10"), 3)
        self.choose_full_screen_key_on_the_page(program, window)

        # F10 now reaches the window of another program; Ctrl+Alt+A captures.
        probe = self.helper(KeyProbe())
        probe.focus()
        qh_e2e.run("xdotool", "key", "F10")
        qh_e2e.wait_for(lambda: probe.received("F10"), what="F10 in the other program's window")
        self.assertTrue(self.captures_with(program, window, "ctrl+alt+a", 3))
        with open(program.path("config.ini"), encoding="utf-8") as config:
            self.assertIn("[HotKeys]\nFullScreen=Ctrl+Alt+A\n", config.read())

        # After a restart the choice holds.
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(window))
        qh_e2e.run("xdotool", "key", "--clearmodifiers", "alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        window = program.start()
        self.assertEqual(qh_e2e.grab_probe("F10"), 0)
        self.assertEqual(qh_e2e.grab_probe("ctrl+alt+a"), 3)
        self.assertTrue(self.captures_with(program, window, "ctrl+alt+a", 4))

        # The A key moves to another key code, as a new layout moves it: still the hot key.
        self.keymap.swap("a", "q")
        self.wait_until_ours("ctrl+alt+a")
        self.assertEqual(qh_e2e.grab_probe("ctrl+alt+q"), 0)
        self.assertTrue(self.captures_with(program, window, "ctrl+alt+a", 5))

    def test_f10_still_captures_after_the_keyboard_map_changes(self):
        program = self.program()
        window = program.start()
        self.assertTrue(self.captures_with(program, window, "F10", 1))
        self.keymap.swap("F10", "F9")
        self.wait_until_ours("F10")
        # The key code that F10 had is F9's now, and F9 is not ours.
        self.assertEqual(qh_e2e.grab_probe("F9"), 0)
        self.assertTrue(self.captures_with(program, window, "F10", 2))


if __name__ == "__main__":
    qh_e2e.main()
