"""Start-up and exit of the real program on Xvfb + openbox."""
import os

import qh_e2e
from qh_e2e import E2ETestCase


class StartupTest(E2ETestCase):
    def test_window_folders_keys_and_close_by_window_manager(self):
        program = self.program()
        window = program.start()
        self.assertEqual(qh_e2e.window_title(window), qh_e2e.TITLE)
        for name in ("录象文件", "截屏文件"):
            self.assertTrue(os.path.isdir(program.path(name)), name)

        # The client area is 545 high below the menu bar: find where the black view starts
        # (client y 42) in the window's pixels to learn the menu bar's height.
        x, y, width, height = qh_e2e.window_geometry(window)
        self.assertEqual(width, 800)
        shot = qh_e2e.screenshot()
        column = x + 5
        view_top = next(row for row in range(y + 30, y + height)
                        if shot.getpixel((column, row)) == (0, 0, 0))
        menu_bar = view_top - y - 42
        self.assertGreaterEqual(menu_bar, 0)
        self.assertEqual(height - menu_bar, 545)
        # Centred on the 1920 x 1080 screen (the frame adds a little on each side).
        fx, fy, fw, fh = qh_e2e.window_geometry(window, frame=True)
        self.assertLessEqual(abs((fx + fw / 2) - 960), 2)
        self.assertLessEqual(abs((fy + fh / 2) - 1080 / 2), 40)  # the work area may exclude panels

        # The three capture keys are ours: another client's grab is refused. The stop key F5 is
        # held only while a recording runs.
        for key in ("F10", "F11", "F12"):
            self.assertEqual(qh_e2e.grab_probe(key), 3, key)
        self.assertEqual(qh_e2e.grab_probe("F5"), 0)

        # Closed by the window manager (Alt+F4): keys released, exit code 0.
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(window))
        qh_e2e.run("xdotool", "key", "--clearmodifiers", "alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        for key in ("F10", "F11", "F12", "F5"):
            self.assertEqual(qh_e2e.grab_probe(key), 0, key)

    def test_a_qt_conf_put_beside_the_program_is_not_read(self):
        # Another user with write access to the program's folder points Qt at a plugin folder
        # of theirs (here an empty one: Qt would find no platform plugin and end the program).
        def prepare(folder):
            planted = os.path.join(folder, "planted")
            os.makedirs(os.path.join(planted, "platforms"))
            os.makedirs(os.path.join(planted, "imageformats"))
            for name in ("qt.conf", "qt6.conf"):
                with open(os.path.join(folder, name), "w") as f:
                    f.write(f"[Paths]\nPrefix={planted}\nPlugins={planted}\n")

        program = self.program(prepare)
        window = program.start()
        self.assertEqual(qh_e2e.window_title(window), qh_e2e.TITLE)

    def test_existing_folders_are_kept_and_a_plain_file_blocks_quietly(self):
        def prepare(folder):
            os.mkdir(os.path.join(folder, "截屏文件"))
            with open(os.path.join(folder, "截屏文件", "keep.txt"), "w") as f:
                f.write("mine")
            with open(os.path.join(folder, "录象文件"), "w") as f:
                f.write("a plain file")

        program = self.program(prepare)
        window = program.start()
        self.assertTrue(os.path.isfile(program.path("录象文件")))
        self.assertTrue(os.path.isfile(program.path("截屏文件", "keep.txt")))
        # The program answers a click on its menu bar, so it is past its start (a message box
        # would have stopped it), and the menu closes again on Escape.
        qh_e2e.use_menu_bar(program.process.pid, window, ("Escape",))
        qh_e2e.wait_for(lambda: not qh_e2e.menus(program.process.pid, window),
                        what="the menu to close")
        # No message box came up: the main window is the program's only visible window.
        pid_windows = qh_e2e.visible_windows(program.process.pid)
        self.assertEqual(len(pid_windows), 1, pid_windows)


if __name__ == "__main__":
    qh_e2e.main()
