#!/usr/bin/python3
# Draws all of QingHe's built-in pictures and writes them into resources/:
#
#   resources/view/earth.gif        the view's animated picture (the Earth in a pulsing halo)
#   resources/toolbar/00..20.png    the toolbar's image list, 16 x 15 pixel icons
#   resources/icons/recording.png   16 x 16 "recording in progress" indicator
#   resources/icons/qinghe.png      32 x 32 program icon (rice seedling over a camera lens)
#   resources/icons/qinghe-16.png   the same at 16 x 16
#   resources/artwork.qrc           the Qt resource file listing them
#   resources/README.md             a short description
#
# The drawing itself lives in scripts/artwork/ (the Earth, the pixel icons, the program icon).
# Everything is drawn here from scratch; the output is deterministic (fixed seeds, no clock,
# no metadata), so running the script twice gives the same bytes.
#
# Usage:  /usr/bin/python3 scripts/make-artwork.py      (needs Pillow: apt-get install python3-pil)

import os
import sys

from artwork.earth import make_earth
from artwork.pixel_grid import grid_image
from artwork.program_icon import draw_program_icon, icon_program_small, program_icon_svg
from artwork.toolbar_icons import TOOLBAR, icon_recording

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RES = os.path.join(ROOT, "resources")


QRC = """<!DOCTYPE RCC>
<RCC version="1.0">
  <qresource prefix="/">
{files}
  </qresource>
</RCC>
"""

README = """# QingHe artwork

All pictures in this folder are drawn by `scripts/make-artwork.py`; do not edit them by hand.
Regenerate them (the output is byte-for-byte reproducible) with

    /usr/bin/python3 scripts/make-artwork.py

which needs Pillow (`apt-get install python3-pil`).  The script also rewrites `artwork.qrc`
and this file.

| Resource path | What it is |
| --- | --- |
| `:/view/earth.gif` | The view's animated built-in picture: the Earth inside a glowing yellow halo whose rays grow and shrink. 476 x 473, 12 frames, 3.5 s per loop, endless. |
| `:/toolbar/00.png` ... `:/toolbar/20.png` | The toolbar's image list, 16 x 15 each: {toolbar} |
| `:/icons/recording.png` | 16 x 16 "recording" indicator: a grey camera with a red light. |
| `:/icons/qinghe.png` | 32 x 32 program icon: a green rice seedling (青禾) over a camera lens. |
| `:/icons/qinghe-16.png` | The program icon at 16 x 16. |
"""

TOOLBAR_NAMES = [
    "new page", "open folder", "floppy disk", "copy", "paste (clipboard)", "zoom (magnifier)",
    "settings (gear)", "colour palette", "dotted selection frame with an arrow", "screen",
    "play (dark blue triangle)", "film clapperboard", "hammer and screwdriver", "dark red cross",
    "pause", "window with title bar and panes", "printer", "door with an arrow (exit)",
    "landscape photograph", "page with a pencil", "page with a red \"Edit\" label",
]


APP_ID = "org.qinghe.QingHe"
DESKTOP_ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def make_desktop_icons():
    """The icons a desktop shows for the installed program (packaging/icons, hicolor layout):
    the hand-drawn 16 x 16 one, the others reduced from the shapes, and the shapes as SVG."""
    base = os.path.join(ROOT, "packaging", "icons")
    for size in DESKTOP_ICON_SIZES:
        folder = os.path.join(base, "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        picture = grid_image(icon_program_small(), 16, 16) if size == 16 else draw_program_icon(size)
        picture.save(os.path.join(folder, APP_ID + ".png"))
    os.makedirs(os.path.join(base, "scalable"), exist_ok=True)
    with open(os.path.join(base, "scalable", APP_ID + ".svg"), "w", encoding="utf-8") as f:
        f.write(program_icon_svg())


def main():
    for sub in ("view", "toolbar", "icons"):
        os.makedirs(os.path.join(RES, sub), exist_ok=True)

    for i, fn in enumerate(TOOLBAR):
        grid_image(fn(), 16, 15).save(os.path.join(RES, "toolbar", "%02d.png" % i))
    grid_image(icon_recording(), 16, 16).save(os.path.join(RES, "icons", "recording.png"))
    draw_program_icon().save(os.path.join(RES, "icons", "qinghe.png"))
    grid_image(icon_program_small(), 16, 16).save(os.path.join(RES, "icons", "qinghe-16.png"))

    make_desktop_icons()

    if "--icons-only" not in sys.argv:
        make_earth(os.path.join(RES, "view", "earth.gif"))

    files = ["view/earth.gif"] + ["toolbar/%02d.png" % i for i in range(len(TOOLBAR))] + \
        ["icons/recording.png", "icons/qinghe.png", "icons/qinghe-16.png"]
    with open(os.path.join(RES, "artwork.qrc"), "w", encoding="utf-8") as f:
        f.write(QRC.format(files="\n".join("    <file>%s</file>" % p for p in files)))
    with open(os.path.join(RES, "README.md"), "w", encoding="utf-8") as f:
        f.write(README.format(toolbar="; ".join("%02d %s" % (i, n) for i, n in enumerate(TOOLBAR_NAMES)) + "."))


if __name__ == "__main__":
    main()
