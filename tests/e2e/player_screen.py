"""What the player's end-to-end tests share: the built player, the recording maker, and where
the player's controls are on the screen (read from the player's form)."""
import os
import re

import qh_e2e

PLAYER = os.path.join(qh_e2e.BUILD_DIR, "embedded", "qinghe-player")
MAKE_RECORDING = os.path.join(qh_e2e.BIN_DIR, "qh-make-recording")
SCREEN_W, SCREEN_H = 1920, 1080
REC_W, REC_H = 640, 480  # what qh-make-recording records
FORM = os.path.join(os.path.dirname(__file__), "..", "..", "player", "player_form.h")


def form_places():
    """The controls' places on the panel, as the player's form gives them."""
    with open(FORM, encoding="utf-8") as f:
        return {name: tuple(int(v) for v in values.split(","))
                for name, values in re.findall(r"constexpr Rect (k\w+)\{([-\d, ]+)\}", f.read())}


def panel_rect(shot):
    """The control panel docked at the bottom right: 20 pixels from the right edge, 40 from the
    bottom; its width is found by its light frame (it grows to hold the creation time)."""
    height = form_places()["kControlPanel"][3]
    right, top = SCREEN_W - 20 - 1, SCREEN_H - 40 - height
    row = top + 110  # below the slider, above the status strip: only the panel's background
    frame = shot.getpixel((right, row))
    left = right - 1
    while shot.getpixel((left, row)) != frame:
        left -= 1
    return left, top, right - left + 1, height


def brightest(shot, box):
    """The largest channel sum in the box (left, top, width, height)."""
    left, top, width, height = box
    return max(sum(shot.getpixel((x, y))) for x in range(left, left + width)
               for y in range(top, top + height))
