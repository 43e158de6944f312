"""The window dress of the real program: the skin kit library written beside it at the first
start, a file of that name kept as it is, and the look of the dressed and the plain window."""
import os
import stat
import struct

import qh_e2e
from qh_e2e import E2ETestCase

LIBRARY = "SkinH_EL.dll"
BUILT_KIT = os.path.join(qh_e2e.BUILD_DIR, "embedded", "qh-skinkit.so")
START_UP_SKIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                             "resources", "skins", "34.she")
BLACK = (0, 0, 0)


def skin_palette(path):
    """The palette lines of a skin block, as {role: (r, g, b)} (scripts/make-skins.py)."""
    with open(path, "rb") as f:
        block = f.read()
    assert block[:4] == b".SHE"
    (count,) = struct.unpack_from("<H", block, 6)
    offset, palette = 8, {}
    for _ in range(count):
        tag, length = block[offset:offset + 4], struct.unpack_from("<I", block, offset + 4)[0]
        text = block[offset + 8:offset + 8 + length].decode("utf-8")
        offset += 8 + length
        if tag == b"PALT":
            for line in text.splitlines():
                role, colour = line.split("=")
                palette[role] = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return palette


class SkinTest(E2ETestCase):
    def look(self, program):
        """Starts the program; the screen, the client origin and the menu bar's height."""
        window = program.start()
        x, y, width, height = qh_e2e.window_geometry(window)
        shot = qh_e2e.screenshot()
        # The black view starts at client y 42 below the menu bar.
        view_top = next(row for row in range(y + 30, y + height)
                        if shot.getpixel((x + 5, row)) == BLACK)
        menu_bar = view_top - y - 42
        self.assertEqual(height - menu_bar, 545)
        self.assertEqual(shot.getpixel((x + 5, view_top + 100)), BLACK)
        return shot, x, y + menu_bar

    def test_first_start_writes_the_library_and_wears_the_start_up_skin(self):
        program = self.program()
        shot, left, client_top = self.look(program)

        path = program.path(LIBRARY)
        with open(path, "rb") as f, open(BUILT_KIT, "rb") as built:
            self.assertEqual(f.read(), built.read())
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o644)
        self.assertEqual(sorted(os.listdir(program.folder)),
                         sorted(["qinghe", "portable", LIBRARY, "录象文件", "截屏文件"]))

        # Beside the 794-pixel toolbar the window itself shows: skin 34's window colour.
        window_colour = skin_palette(START_UP_SKIN)["Window"]
        self.assertEqual(shot.getpixel((left + 797, client_top + 20)), window_colour)

    def test_a_file_of_that_name_is_kept_as_it_lies_and_the_window_wears_the_skin_anyway(self):
        # Text, and a copy of the kit of full length whose second half is zeroed, as a crash
        # during a copy leaves it (loading that file crashed the dynamic loader at every start).
        with open(BUILT_KIT, "rb") as built:
            kit = built.read()
        damaged = kit[:len(kit) // 2] + bytes(len(kit) - len(kit) // 2)
        for what, content in (("text", b"not a library\n"), ("damaged copy", damaged)):
            with self.subTest(what):
                def prepare(folder):
                    with open(os.path.join(folder, LIBRARY), "wb") as f:
                        f.write(content)
                    os.chmod(os.path.join(folder, LIBRARY), 0o600)

                program = self.program(prepare)
                shot, left, client_top = self.look(program)
                with open(program.path(LIBRARY), "rb") as f:
                    self.assertEqual(f.read(), content)
                self.assertEqual(stat.S_IMODE(os.stat(program.path(LIBRARY)).st_mode), 0o600)
                self.assertIsNone(program.process.poll())
                self.assertEqual(shot.getpixel((left + 797, client_top + 20)),
                                 skin_palette(START_UP_SKIN)["Window"])
                program.close()


if __name__ == "__main__":
    qh_e2e.main()
