"""Saving pictures with the real program on Xvfb + openbox: the automatic save after F10, and
saving as through the real save dialog with a name typed by the user."""
import os
import shutil
import tempfile
import time

from PIL import Image

import qh_e2e
from qh_e2e import E2ETestCase

PICTURES = "截屏文件"


def saved_files(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def wait_for_file(folder, suffix, size=None, timeout=15):
    def ready():
        for name in saved_files(folder):
            path = os.path.join(folder, name)
            if name.endswith(suffix) and (size is None or os.path.getsize(path) == size):
                return path
        return None
    return qh_e2e.wait_for(ready, timeout=timeout, what=f"a {suffix} file in {folder}")


def assert_same_pixels(test, picture, expected):
    test.assertEqual(picture.size, expected.size)
    if picture.tobytes() != expected.tobytes():
        diff = [(x, y) for y in range(0, expected.height, 7) for x in range(0, expected.width, 7)
                if picture.getpixel((x, y)) != expected.getpixel((x, y))]
        test.fail(f"pixels differ, e.g. at {diff[:5]} ({len(diff)} of the sampled points)")


def pattern(size):
    """Gradients in red and green, a checkerboard with a gradient in blue: every row and
    column differs, so a shifted, mirrored or partial picture shows."""
    width, height = size
    red = Image.linear_gradient("L").rotate(90).resize(size)
    green = Image.linear_gradient("L").resize(size)
    checker = Image.new("L", (width // 40 + 1, height // 40 + 1))
    checker.putdata([((x + y) % 2) * 160 for y in range(checker.height) for x in range(checker.width)])
    blue = Image.blend(checker.resize((checker.width * 40, checker.height * 40), Image.NEAREST)
                       .crop((0, 0, width, height)), Image.radial_gradient("L").resize(size), 0.3)
    return Image.merge("RGB", (red, green, blue))


class SavingTest(E2ETestCase):
    def screen_before_start(self):
        """Puts a pattern on the root window and returns the screen as a capture sees it
        while the main window is hidden."""
        scratch = self.scratch()
        shown = qh_e2e.screenshot()
        picture = pattern(shown.size)
        path = os.path.join(scratch, "pattern.png")
        picture.save(path)
        # Later tests on this display find the root as it was.
        before = os.path.join(scratch, "before.png")
        shown.save(before)
        self.addCleanup(self.show_on_root, before)
        self.show_on_root(path)
        screen = qh_e2e.wait_for(lambda: (lambda s: s if s.tobytes() == picture.tobytes() else None)(
            qh_e2e.screenshot()), timeout=10, what="the pattern on the screen")
        return screen

    @staticmethod
    def show_on_root(path):
        # display sets the root's background and ends (with status 1 in this use).
        qh_e2e.run(*qh_e2e.imagemagick("display"), "-window", "root", path, check=False)

    def scratch(self):
        folder = tempfile.mkdtemp(prefix="qinghe-e2e-scratch-")
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def test_f10_with_automatic_bmp_saving_writes_the_screen(self):
        def prepare(folder):
            # The folder without a trailing "/": the automatic save adds it.
            with open(os.path.join(folder, "config.ini"), "w", encoding="utf-8") as f:
                f.write(f"[Save]\nMethod=auto\nPath={os.path.join(folder, PICTURES)}\nMode=bmp\n")

        screen = self.screen_before_start()
        program = self.program(prepare)
        program.start()
        pictures = program.path(PICTURES)
        self.assertEqual(saved_files(pictures), [])

        qh_e2e.run("xdotool", "key", "F10")
        width, height = screen.size
        bmp_size = 54 + (width * 3 + 3) // 4 * 4 * height
        path = wait_for_file(pictures, ".bmp", size=bmp_size)
        name = os.path.basename(path)
        self.assertRegex(name, r"^\d{4}年\d{2}月\d{2}日\d{2}时\d{2}分\d{2}秒\.bmp$")
        with Image.open(path) as saved:
            self.assertEqual(saved.format, "BMP")
            assert_same_pixels(self, saved.convert("RGB"), screen)

    def test_save_as_through_the_real_dialog_writes_a_png_of_the_picture(self):
        screen = self.screen_before_start()
        program = self.program()
        window = program.start()
        qh_e2e.run("xdotool", "key", "F10")  # manual saving: the picture stays in the view
        qh_e2e.wait_for_view(window, screen.crop((0, 0, 200, 100)), "the capture in the view")
        self.assertEqual(saved_files(program.path(PICTURES)), [])

        # 图片操作 → 保存图片 by keyboard: open the first menu of the bar, move right to the
        # second, whose first item is then active; down past the separator to 保存图片.
        qh_e2e.use_menu_bar(program.process.pid, window, ("Right", "Down", "Return"))
        dialog = qh_e2e.wait_for(lambda: qh_e2e.windows_named("保存抓屏图片"), timeout=10,
                                 what="the save dialog")[0]

        target = program.path("saved picture.png")
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(dialog))
        qh_e2e.run("xdotool", "key", "ctrl+a")
        qh_e2e.run("xdotool", "type", "--delay", "20", target)
        qh_e2e.run("xdotool", "key", "Return")
        self.assertEqual(qh_e2e.wait_for_picture(target), "PNG")
        with Image.open(target) as saved:
            self.assertEqual(saved.format, "PNG")
            self.assertEqual(saved.mode, "RGB")
            assert_same_pixels(self, saved.convert("RGB"), screen)
        # Only the chosen name was written; the pictures folder stayed empty.
        self.assertEqual(saved_files(program.path(PICTURES)), [])

    def test_a_name_typed_without_extension_gets_the_chosen_filters(self):
        screen = self.screen_before_start()
        program = self.program()
        window = program.start()
        qh_e2e.run("xdotool", "key", "F10")
        qh_e2e.wait_for_view(window, screen.crop((0, 0, 200, 100)), "the capture in the view")
        qh_e2e.use_menu_bar(program.process.pid, window, ("Right", "Down", "Return"))
        dialog = qh_e2e.wait_for(lambda: qh_e2e.windows_named("保存抓屏图片"), timeout=10,
                                 what="the save dialog")[0]
        # The BMP filter is chosen as the dialog opens; the name is typed bare.
        typed = program.path("pic")
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(dialog))
        qh_e2e.run("xdotool", "key", "ctrl+a")
        qh_e2e.run("xdotool", "type", "--delay", "20", typed)
        qh_e2e.run("xdotool", "key", "Return")
        self.assertEqual(qh_e2e.wait_for_picture(typed + ".bmp"), "BMP")
        self.assertFalse(os.path.exists(typed))
        # No message box (it would carry the program's name alone as its title).
        boxes = [w for w in qh_e2e.windows_named("青禾影匠") if qh_e2e.window_title(w) == "青禾影匠"]
        self.assertEqual(boxes, [])


if __name__ == "__main__":
    qh_e2e.main()
