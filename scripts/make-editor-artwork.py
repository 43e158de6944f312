#!/usr/bin/python3
# Draws the image editor's pictures and writes them into resources/editor/:
#
#   resources/editor/toolbar/NN.png   the editor toolbar's images, 16 x 15, numbered as the
#                                     toolbar's image list numbers them (only those it shows)
#   resources/editor/dialog/*.png     the adjust dialog's flip and turn buttons, 32 x 32,
#                                     16 colours
#   resources/editor.qrc              the Qt resource file listing them
#
# Everything is drawn here from simple shapes; the output is deterministic (no clock, no
# metadata), so running the script twice gives the same bytes.
#
# Usage:  /usr/bin/python3 scripts/make-editor-artwork.py      (needs Pillow: python3-pil)

import math
import os

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "editor")
SS = 8  # drawn this many times larger, then reduced: smooth edges

OUTLINE = (40, 40, 48, 255)
BLUE = (36, 96, 200, 255)
LIGHT_BLUE = (120, 170, 240, 255)
YELLOW = (250, 200, 40, 255)
DARK_YELLOW = (190, 140, 20, 255)
RED = (210, 40, 40, 255)
GREEN = (40, 170, 60, 255)
DARK_GREEN = (20, 110, 40, 255)
WHITE = (255, 255, 255, 255)
GREY = (150, 150, 160, 255)
DARK = (60, 60, 70, 255)
BROWN = (150, 90, 40, 255)


class Canvas:
    """A supersampled drawing surface with coordinates in final pixels."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.image = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.image)

    def s(self, v):
        return v * SS

    def box(self, x0, y0, x1, y1):
        return [self.s(x0), self.s(y0), self.s(x1), self.s(y1)]

    def rect(self, x0, y0, x1, y1, fill, outline=None, width=0.75):
        self.draw.rectangle(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                            width=int(self.s(width)) if outline else 0)

    def ellipse(self, x0, y0, x1, y1, fill, outline=None, width=0.75):
        self.draw.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                          width=int(self.s(width)) if outline else 0)

    def polygon(self, points, fill, outline=None):
        self.draw.polygon([(self.s(x), self.s(y)) for x, y in points], fill=fill, outline=outline)

    def line(self, points, fill, width=1.0):
        self.draw.line([(self.s(x), self.s(y)) for x, y in points], fill=fill,
                       width=int(self.s(width)), joint="curve")

    def arc(self, x0, y0, x1, y1, start, end, fill, width=1.5):
        self.draw.arc(self.box(x0, y0, x1, y1), start, end, fill=fill, width=int(self.s(width)))

    def result(self):
        return self.image.resize((self.w, self.h), Image.LANCZOS)


def arrow_head(c, tip, direction, size, fill):
    """A filled triangle pointing along direction (radians, screen coordinates)."""
    tx, ty = tip
    back = direction + math.pi
    left = (tx + size * math.cos(back + 0.5), ty + size * math.sin(back + 0.5))
    right = (tx + size * math.cos(back - 0.5), ty + size * math.sin(back - 0.5))
    c.polygon([tip, left, right], fill)


# --- toolbar images, 16 x 15 -----------------------------------------------------------------

def tb_open():  # 1: an opened yellow folder
    c = Canvas(16, 15)
    c.polygon([(1, 3), (6, 3), (7.5, 4.5), (13, 4.5), (13, 13), (1, 13)], DARK_YELLOW, OUTLINE)
    c.polygon([(3, 7), (15.5, 7), (13, 13), (1, 13)], YELLOW, OUTLINE)
    return c.result()


def tb_save_as():  # 2: a floppy disk with a small pencil
    c = Canvas(16, 15)
    c.rect(1, 1, 12.5, 13.5, BLUE, OUTLINE)
    c.rect(3.5, 1, 10, 5.5, WHITE, OUTLINE)
    c.rect(3, 8.5, 10.5, 13.5, GREY, OUTLINE)
    c.polygon([(15.5, 6), (16, 7), (10, 14), (8.5, 14.5), (9, 13)], YELLOW, OUTLINE)
    return c.result()


def redo_arrow():
    """An arc over the top from the left, its head pointing down at the right end."""
    c = Canvas(16, 15)
    cx, cy, r, end = 7.0, 8.5, 5.0, 360
    c.arc(cx - r, cy - r, cx + r, cy + r, 180, end, BLUE, 2.2)
    ex = cx + r * math.cos(math.radians(end))
    ey = cy + r * math.sin(math.radians(end))
    heading = math.radians(end + 90)  # along the arc, clockwise on the screen
    arrow_head(c, (ex + 4 * math.cos(heading), ey + 4 * math.sin(heading)), heading, 5, BLUE)
    return c.result()


def tb_undo():  # 5: an arrow bending back to the left
    return redo_arrow().transpose(Image.FLIP_LEFT_RIGHT)


def tb_redo():  # 6: an arrow bending on to the right
    return redo_arrow()


def tb_exit():  # 8: a door with an arrow leaving it
    c = Canvas(16, 15)
    c.rect(1, 1, 9, 14, BROWN, OUTLINE)
    c.ellipse(6.5, 7, 8, 8.5, YELLOW)
    c.line([(8, 7.5), (14, 7.5)], GREEN, 2)
    arrow_head(c, (15.8, 7.5), 0.0, 4, GREEN)
    return c.result()


def tb_brightness():  # 12: a sun
    c = Canvas(16, 15)
    for i in range(8):
        a = i * math.pi / 4
        c.line([(8 + 4.5 * math.cos(a), 7.5 + 4.5 * math.sin(a)),
                (8 + 7 * math.cos(a), 7.5 + 7 * math.sin(a))], DARK_YELLOW, 1.3)
    c.ellipse(4.5, 4, 11.5, 11, YELLOW, DARK_YELLOW)
    return c.result()


def tb_negative():  # 13: a strip of film with inverted frames
    c = Canvas(16, 15)
    c.rect(0.5, 2, 15.5, 13, DARK, OUTLINE)
    for x in range(1, 15, 3):
        c.rect(x + 0.3, 2.7, x + 1.6, 3.9, WHITE)
        c.rect(x + 0.3, 11.1, x + 1.6, 12.3, WHITE)
    c.rect(2, 5, 7.3, 10, (230, 140, 60, 255))
    c.rect(8.7, 5, 14, 10, (60, 150, 230, 255))
    return c.result()


def tb_saturation():  # 15: three overlapping colour drops
    c = Canvas(16, 15)
    c.ellipse(1, 1, 9.5, 9.5, (230, 50, 50, 255), OUTLINE, 0.6)
    c.ellipse(6.5, 1, 15, 9.5, (50, 190, 70, 255), OUTLINE, 0.6)
    c.ellipse(3.75, 5.5, 12.25, 14, (60, 90, 230, 255), OUTLINE, 0.6)
    return c.result()


def tb_resize():  # 16: a small frame growing into a large one
    c = Canvas(16, 15)
    c.rect(1, 1, 14.5, 13.5, WHITE, OUTLINE)
    c.rect(1, 8, 7, 13.5, LIGHT_BLUE, OUTLINE)
    c.line([(5, 9.5), (12, 3.5)], RED, 1.4)
    arrow_head(c, (13.3, 2.4), math.radians(-40), 4, RED)
    return c.result()


def tb_flip():  # 17: a triangle and its mirror image across a dashed line
    c = Canvas(16, 15)
    c.polygon([(7, 2), (7, 13), (1, 13)], BLUE, OUTLINE)
    c.polygon([(9, 2), (9, 13), (15, 13)], LIGHT_BLUE, OUTLINE)
    for y in range(0, 15, 3):
        c.line([(8, y), (8, y + 1.6)], RED, 0.9)
    return c.result()


def tb_rotate():  # 18: a page turned by a circular arrow
    c = Canvas(16, 15)
    c.rect(4.5, 4, 11.5, 13, WHITE, OUTLINE)
    c.arc(1.5, 0.5, 14.5, 13.5, 200, 340, GREEN, 1.8)
    arrow_head(c, (14.2, 4.5), math.radians(70), 4.2, GREEN)
    return c.result()


def tb_contrast():  # 19: a disc half dark, half light
    c = Canvas(16, 15)
    c.ellipse(1.5, 1, 14.5, 14, WHITE, OUTLINE, 0.9)
    c.draw.pieslice(c.box(1.5, 1, 14.5, 14), 90, 270, fill=DARK)
    c.ellipse(1.5, 1, 14.5, 14, None, OUTLINE, 0.9)
    return c.result()


TOOLBAR = {
    1: tb_open,
    2: tb_save_as,
    5: tb_undo,
    6: tb_redo,
    8: tb_exit,
    12: tb_brightness,
    13: tb_negative,
    15: tb_saturation,
    16: tb_resize,
    17: tb_flip,
    18: tb_rotate,
    19: tb_contrast,
}


# --- dialog buttons, 32 x 32, 16 colours -----------------------------------------------------

def bent_arrow(clockwise):
    """A thick green arrow that runs across the top and bends down at one end."""
    c = Canvas(32, 32)
    # Drawn bending down on the right, mirrored for the left-hand turn.
    c.line([(5, 24), (5, 14)], GREEN, 5)
    c.arc(5 - 2.5, 6, 5 + 18 + 2.5, 6 + 22, 180, 270, GREEN, 5)
    c.line([(16, 8.5), (20, 8.5)], GREEN, 5)
    c.arc(14, 8.5 - 2.5, 28, 8.5 + 11 + 2.5, 270, 360, GREEN, 5)
    c.polygon([(20.5, 18), (30.5, 18), (25.5, 29)], GREEN, DARK_GREEN)
    image = c.result()
    return image if clockwise else image.transpose(Image.FLIP_LEFT_RIGHT)


def double_arrow(horizontal):
    c = Canvas(32, 32)
    c.line([(9, 16), (23, 16)], GREEN, 5)
    c.polygon([(1.5, 16), (11, 7), (11, 25)], GREEN, DARK_GREEN)
    c.polygon([(30.5, 16), (21, 7), (21, 25)], GREEN, DARK_GREEN)
    image = c.result()
    return image if horizontal else image.transpose(Image.ROTATE_90)


DIALOG = {
    "rotate-left": lambda: bent_arrow(clockwise=False),
    "rotate-right": lambda: bent_arrow(clockwise=True),
    "flip-horizontal": lambda: double_arrow(horizontal=True),
    "flip-vertical": lambda: double_arrow(horizontal=False),
}


def sixteen_colours(image):
    """Keeps transparency, reduces the colours to at most 16 (one of them transparent)."""
    alpha = image.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    rgb = Image.new("RGB", image.size, (255, 255, 255))
    rgb.paste(image, mask=image.getchannel("A"))
    paletted = rgb.quantize(colors=15, method=Image.MEDIANCUT, dither=Image.NONE)
    out = paletted.convert("RGBA")
    out.putalpha(alpha)
    return out


def save_png(image, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, "PNG", optimize=True)


def main():
    files = []
    for number, draw in sorted(TOOLBAR.items()):
        name = "toolbar/%02d.png" % number
        save_png(draw(), os.path.join(OUT, name))
        files.append("editor/" + name)
    for key, draw in sorted(DIALOG.items()):
        name = "dialog/%s.png" % key
        save_png(sixteen_colours(draw()), os.path.join(OUT, name))
        files.append("editor/" + name)
    with open(os.path.join(ROOT, "resources", "editor.qrc"), "w", encoding="utf-8") as qrc:
        qrc.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/">\n')
        for f in files:
            qrc.write("    <file>%s</file>\n" % f)
        qrc.write("  </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
