"""The main window's state around captures, and captures while a dialog or a menu of the program
is open, with the real program on Xvfb + openbox. Window states are read from WM_STATE, the
property the window manager keeps on every window it manages."""
import os
import subprocess

from PIL import Image

import qh_e2e
from qh_e2e import E2ETestCase

PICTURES = "截屏文件"
RECORDINGS = "录象文件"
GREY = (128, 128, 128)


def wm_state(window):
    """'Normal', 'Iconic' or 'Withdrawn' (also when the window manager has taken the property
    away)."""
    out = qh_e2e.run("xprop", "-id", str(window), "WM_STATE", check=False).stdout
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("window state:"):
            return line.split(":", 1)[1].strip()
    return "Withdrawn"


def active_window():
    out = qh_e2e.run("xprop", "-root", "_NET_ACTIVE_WINDOW").stdout
    return int(out.split("#", 1)[1].split(",")[0].strip(), 16) if "#" in out else 0


def write_config(folder, method):
    with open(os.path.join(folder, "config.ini"), "w", encoding="utf-8") as f:
        f.write(f"[Save]\nMethod={method}\nPath=\nMode=\n")


class WindowStatesTest(E2ETestCase):
    def start(self, method):
        """The program in manual ("") or automatic ("auto") saving mode."""
        self.program_copy = self.program(lambda folder: write_config(folder, method))
        self.window = self.program_copy.start()
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(self.window))
        return self.window

    def pictures(self):
        folder = self.program_copy.path(PICTURES)
        # A file being written lies beside its target under a hidden name until it is whole.
        names = os.listdir(folder) if os.path.isdir(folder) else []
        return sorted(name for name in names if not name.startswith("."))

    def picture_sizes(self):
        sizes = []
        for name in self.pictures():
            with Image.open(self.program_copy.path(PICTURES, name)) as picture:
                sizes.append(picture.size)
        return sizes

    def wait_for_pictures(self, count, what):
        return qh_e2e.wait_for(lambda: len(self.pictures()) >= count and self.pictures(),
                               what=what)

    def wait_for_state(self, state, timeout=10):
        qh_e2e.wait_for(lambda: wm_state(self.window) == state, timeout=timeout,
                        what=f"the main window in the state {state}")

    def our_other_windows(self):
        """Viewable windows of the program other than the main window (overlay, dialogs)."""
        return [w for w in qh_e2e.visible_windows(self.program_copy.process.pid) if w != self.window]

    def full_screen_capture_shows_the_window_normal(self):
        """F10, then the main window must come back normal: it first leaves the screen (it is
        hidden for the 300 ms before the grab), then shows again."""
        qh_e2e.run("xdotool", "key", "F10")
        self.wait_for_state("Withdrawn")
        qh_e2e.wait_for(lambda: wm_state(self.window) != "Withdrawn", what="the main window back")
        self.assertEqual(wm_state(self.window), "Normal")

    def open_menu(self, index):
        """Opens the menu-bar menu with this index (0: 捕获操作): a click on the first, then Right
        to the others. Returns its pop-up window."""
        qh_e2e.run("xdotool", "mousemove", "--window", str(self.window), "20", "10", "click", "1")
        menu = qh_e2e.wait_for(self.our_other_windows, what="the menu")[0]
        for _ in range(index):
            qh_e2e.run("xdotool", "key", "Right")
            menu = qh_e2e.wait_for(
                lambda: [w for w in self.our_other_windows() if w != menu], what="the next menu")[0]
        return menu

    def menu_item(self, menu_index, item, title):
        """Runs the item (0-based, separators not counted) of a menu that opens a window with
        this title, and returns that window."""
        self.open_menu(menu_index)
        # A menu opened with Right starts on its first item, one opened by a click on none.
        for _ in range(item + (1 if menu_index == 0 else 0)):
            qh_e2e.run("xdotool", "key", "Down")
        qh_e2e.run("xdotool", "key", "Return")
        return qh_e2e.wait_for(lambda: [w for w in qh_e2e.windows_named(title)
                                        if qh_e2e.window_name(w) == title], what=title)[0]

    def start_and_stop_a_recording(self):
        """开始录象 with a typed name minimises the main window (the program's own minimise);
        bringing it back by the window manager ends the recording."""
        dialog = self.menu_item(0, 0, "请输入文件名")
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(dialog))
        qh_e2e.run("xdotool", "key", "ctrl+a")
        qh_e2e.run("xdotool", "type", "--delay", "20", "states")
        qh_e2e.run("xdotool", "key", "Return")
        self.wait_for_state("Iconic")
        # The window icon blinks once the recording runs.
        def icon():
            return qh_e2e.run("xprop", "-id", str(self.window), "_NET_WM_ICON", check=False).stdout
        first_icon = icon()
        qh_e2e.wait_for(lambda: icon() != first_icon, what="the blinking icon")
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(self.window))
        recording = self.program_copy.path(RECORDINGS, "states.exe")
        qh_e2e.wait_for(lambda: os.path.exists(recording), timeout=30, what="the finished recording")
        self.wait_for_state("Normal")

    def test_after_a_recording_every_full_screen_capture_leaves_the_window_normal(self):
        for method in ("", "auto"):
            with self.subTest(method=method):
                self.start(method)
                self.start_and_stop_a_recording()
                for _ in range(2):
                    self.full_screen_capture_shows_the_window_normal()
                self.program_copy.close()

    def test_full_screen_capture_of_a_minimised_window_restores_it_only_in_manual_mode(self):
        for method, expected in (("auto", "Iconic"), ("", "Normal")):
            with self.subTest(method=method):
                self.start(method)
                qh_e2e.run("xdotool", "windowminimize", "--sync", str(self.window))
                self.wait_for_state("Iconic")
                qh_e2e.run("xdotool", "key", "F10")
                if method == "auto":
                    # The picture is saved after the window has been dealt with.
                    self.wait_for_pictures(1, "the saved picture")
                    self.assertEqual(wm_state(self.window), "Iconic")
                    self.assertNotEqual(active_window(), self.window)
                else:
                    self.wait_for_state(expected)
                self.program_copy.close()

    def test_window_capture_with_no_active_window_captures_nothing(self):
        self.start("auto")
        ways_to_leave_no_active_window = (
            ("a click on the desktop",
             lambda: qh_e2e.run("xdotool", "mousemove", "1900", "1070", "click", "1")),
            ("the only window minimised",
             lambda: qh_e2e.run("xdotool", "windowminimize", "--sync", str(self.window))),
        )
        for what, leave in ways_to_leave_no_active_window:
            with self.subTest(what):
                before = len(self.pictures())
                leave()
                qh_e2e.wait_for(lambda: active_window() == 0, what="no active window")
                # Hot keys run one after the other: once F10's picture is saved, F11 is done.
                qh_e2e.run("xdotool", "key", "F11", "F10")
                qh_e2e.wait_for(lambda: self.picture_sizes().count((1920, 1080)) > before,
                                what="the full-screen picture")
                self.assertEqual(self.picture_sizes(), [(1920, 1080)] * (before + 1))

    def drag_on_the_overlay(self):
        qh_e2e.run("xdotool", "mousemove", "100", "100", "mousedown", "1")
        qh_e2e.run("xdotool", "mousemove", "150", "130", "mousemove", "204", "154")
        qh_e2e.wait_for(lambda: qh_e2e.screenshot().getpixel((203, 153)) == GREY,
                        interval=0.2, what="the frame at the drag's end")
        qh_e2e.run("xdotool", "mouseup", "1")

    def overlay(self):
        return [w for w in self.our_other_windows()
                if "Override Redirect State: yes" in qh_e2e.run("xwininfo", "-id", str(w)).stdout]

    def test_region_selection_takes_the_mouse_over_the_programs_dialogs(self):
        self.start("auto")
        dialogs = (("选项", lambda: self.menu_item(2, 0, "选项")),
                   ("保存抓屏图片", lambda: self.menu_item(1, 1, "保存抓屏图片")),
                   ("图片处理", lambda: self.menu_item(1, 0, "青禾影匠---图片处理器")))
        for title, open_dialog in dialogs:
            with self.subTest(title):
                dialog = open_dialog()
                qh_e2e.run("xdotool", "windowactivate", "--sync", str(dialog))
                place = qh_e2e.window_geometry(dialog)
                before = len(self.pictures())

                # A drag captures the inside of its frame.
                qh_e2e.run("xdotool", "key", "F12")
                qh_e2e.wait_for(self.overlay, what="the selection overlay")
                self.drag_on_the_overlay()
                self.wait_for_pictures(before + 1, "the region's picture")
                qh_e2e.wait_for(lambda: not self.overlay(), what="the overlay to go")

                # The right button cancels.
                qh_e2e.run("xdotool", "key", "F12")
                qh_e2e.wait_for(self.overlay, what="the selection overlay")
                qh_e2e.run("xdotool", "mousemove", "300", "300", "click", "3")
                qh_e2e.wait_for(lambda: not self.overlay(), what="the overlay to go")
                self.assertEqual(len(self.pictures()), before + 1)

                # The dialog is still there, where it was, and still takes the keyboard.
                self.assertEqual(wm_state(dialog), "Normal")
                self.assertEqual(qh_e2e.window_geometry(dialog), place)
                qh_e2e.run("xdotool", "windowactivate", "--sync", str(dialog))
                qh_e2e.run("xdotool", "key", "Escape")
                if title == "图片处理":  # a window rather than a dialog: Escape does not close it
                    self.assertIn(dialog, qh_e2e.visible_windows(self.program_copy.process.pid))
                    close_like_the_close_button(dialog)
                qh_e2e.wait_for(lambda: dialog not in self.our_other_windows(),
                                what=f"{title} to close")

    def test_hot_keys_act_while_a_menu_is_open(self):
        self.start("auto")
        for key in ("F10", "F11", "F12"):
            with self.subTest(key):
                before = len(self.pictures())
                qh_e2e.run("xdotool", "windowactivate", "--sync", str(self.window))
                self.open_menu(0)
                qh_e2e.run("xdotool", "key", key)
                if key == "F12":
                    qh_e2e.wait_for(self.overlay, what="the selection overlay")
                    self.drag_on_the_overlay()
                self.wait_for_pictures(before + 1, f"the picture of {key}")
                self.wait_for_state("Normal")
                qh_e2e.wait_for(lambda: not self.our_other_windows(), what="the menu to close")


def close_like_the_close_button(window_id):
    """WM_DELETE_WINDOW, as the window manager sends it for its close button."""
    subprocess.run(["xdotool", "windowactivate", "--sync", str(window_id), "key", "--clearmodifiers",
                    "alt+F4"], check=True, timeout=30)


if __name__ == "__main__":
    qh_e2e.main()
