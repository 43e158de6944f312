"""The image editor with the real program on Xvfb + openbox: opened from the menu 图片操作 →
图片处理, a picture file opened through the real open dialog, the negative from the toolbar,
undo and redo, saving as through the main window's dialog, and 退出."""
import os
import shutil
import tempfile

from PIL import Image, ImageChops

import qh_e2e
from qh_e2e import E2ETestCase

EDITOR_TITLE = "青禾影匠---图片处理器"
FILE_DIALOG_TITLE = "保存抓屏图片"  # both the editor's open dialog and the main window's save dialog
TOOLBAR_IMAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                              "editor", "toolbar")
VIEWPORT_TOP = 38
TOOLBAR_HEIGHT = 38


def pattern(width, height):
    """Every row and column differs, so a shifted, mirrored or partial picture shows."""
    image = Image.new("RGB", (width, height))
    image.putdata([((x * 255) // width, (y * 255) // height, (x * 7 + y * 13) % 256)
                   for y in range(height) for x in range(width)])
    return image


def net_wm_state(window_id):
    return qh_e2e.run("xprop", "-id", str(window_id), "_NET_WM_STATE").stdout


class ImageEditorTest(E2ETestCase):
    def scratch(self):
        folder = tempfile.mkdtemp(prefix="qinghe-e2e-editor-")
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def wait_dialog_gone(self):
        qh_e2e.wait_for(lambda: not qh_e2e.windows_named(FILE_DIALOG_TITLE), timeout=10,
                        what="the file dialog to close")

    def answer_file_dialog(self, path):
        dialog = qh_e2e.wait_for(lambda: qh_e2e.windows_named(FILE_DIALOG_TITLE), timeout=10,
                                 what="the file dialog")[0]
        qh_e2e.run("xdotool", "windowactivate", "--sync", str(dialog))
        qh_e2e.run("xdotool", "key", "ctrl+a")
        qh_e2e.run("xdotool", "type", "--delay", "20", path)
        qh_e2e.run("xdotool", "key", "Return")
        self.wait_dialog_gone()

    def find_toolbar_button(self, editor, image_number):
        """Screen centre of the toolbar button that shows our own picture image_number: its
        opaque pixels are drawn unchanged, so they are looked for exactly in the toolbar."""
        icon = Image.open(os.path.join(TOOLBAR_IMAGES, "%02d.png" % image_number)).convert("RGBA")
        opaque = [(dx, dy, icon.getpixel((dx, dy))[:3]) for dy in range(icon.height)
                  for dx in range(icon.width) if icon.getpixel((dx, dy))[3] == 255]
        self.assertGreaterEqual(len(opaque), 10, f"toolbar image {image_number} is too transparent")
        found = []

        def look():
            # Until the editor has drawn its toolbar, the search finds nothing.
            x, y, width, _ = qh_e2e.window_geometry(editor)
            strip = qh_e2e.screenshot().crop((x, y, x + width, y + TOOLBAR_HEIGHT))
            pixels = strip.load()
            found[:] = [(x + left + icon.width // 2, y + top + icon.height // 2)
                        for top in range(0, TOOLBAR_HEIGHT - icon.height + 1)
                        for left in range(0, width - icon.width + 1)
                        if all(pixels[left + dx, top + dy] == rgb for dx, dy, rgb in opaque)]
            return found
        qh_e2e.wait_for(look, interval=0.2, what=f"toolbar image {image_number}")
        self.assertEqual(len(found), 1, f"toolbar image {image_number} found at {found}")
        return found[0]

    def click_toolbar(self, editor, image_number):
        cx, cy = self.find_toolbar_button(editor, image_number)
        qh_e2e.run("xdotool", "mousemove", str(cx), str(cy), "click", "1")

    def shown_picture(self, editor, size):
        """What the viewport shows where the centred canvas of the given size lies."""
        x, y, width, height = qh_e2e.window_geometry(editor)
        view_w, view_h = width - 16, height - VIEWPORT_TOP - 16
        left = int(view_w / 2 - size[0] / 2)
        top = int(view_h / 2 - size[1] / 2)
        self.assertGreaterEqual(left, 0)
        self.assertGreaterEqual(top, 0)
        sx, sy = x + left, y + VIEWPORT_TOP + top
        return qh_e2e.screenshot().crop((sx, sy, sx + size[0], sy + size[1]))

    def wait_shown(self, editor, expected, what):
        qh_e2e.wait_for(lambda: self.shown_picture(editor, expected.size).tobytes() == expected.tobytes(),
                        timeout=10, what=what)

    def test_open_negative_undo_redo_save_and_exit(self):
        scratch = self.scratch()
        picture = pattern(300, 200)
        source = os.path.join(scratch, "pattern.bmp")
        picture.save(source)
        negative = ImageChops.invert(picture)

        program = self.program()
        window = program.start()
        # 图片操作 → 图片处理: open the first menu of the bar, move right to the second, whose
        # first item is then active.
        qh_e2e.use_menu_bar(program.process.pid, window, ("Right", "Return"))
        editor = qh_e2e.wait_for(lambda: qh_e2e.windows_named(EDITOR_TITLE), timeout=10,
                                 what="the image editor")[0]
        qh_e2e.wait_for(lambda: "MAXIMIZED_HORZ" in net_wm_state(editor)
                        and "MAXIMIZED_VERT" in net_wm_state(editor), timeout=10,
                        what="the editor maximised")
        qh_e2e.wait_managed(editor)

        self.click_toolbar(editor, 1)  # 打开
        self.answer_file_dialog(source)
        self.wait_shown(editor, picture, "the opened picture in the viewport")

        self.click_toolbar(editor, 13)  # 底片
        self.wait_shown(editor, negative, "the negative")
        self.click_toolbar(editor, 5)  # 撤消
        self.wait_shown(editor, picture, "the picture again after 撤消")
        self.click_toolbar(editor, 6)  # 重做
        self.wait_shown(editor, negative, "the negative again after 重做")

        target = os.path.join(scratch, "edited.png")
        self.click_toolbar(editor, 2)  # 另存为, in the main window's save dialog
        self.answer_file_dialog(target)
        self.assertEqual(qh_e2e.wait_for_picture(target), "PNG")
        with Image.open(target) as saved:
            self.assertEqual(saved.format, "PNG")
            self.assertEqual(saved.convert("RGB").tobytes(), negative.tobytes())

        self.click_toolbar(editor, 8)  # 退出
        qh_e2e.wait_for(lambda: not qh_e2e.windows_named(EDITOR_TITLE), timeout=10,
                        what="the editor to close")
        self.assertIsNone(program.process.poll())  # the program goes on
        self.assertTrue(qh_e2e.windows_named("青禾影匠"))


if __name__ == "__main__":
    qh_e2e.main()
