"""What the player's end-to-end tests share: the built player, the recording maker, and where
the player's controls are on the screen (the player's form, written out)."""
import os

import qh_e2e

PLAYER = os.path.join(qh_e2e.BUILD_DIR, "embedded", "qinghe-player")
MAKE_RECORDING = os.path.join(qh_e2e.BIN_DIR, "qh-make-recording")
SCREEN_W, SCREEN_H = 1920, 1080
REC_W, REC_H = 640, 480  # what qh-make-recording records

# The player's form, written out here rather than read from the player's source, so that a
# control the player misplaces or cuts short shows: (left, top, width, height), inside the
# control panel but for the panel itself.
PLACES = {
    "kControlPanel": (80, 64, 350, 150),
    "kTitleStrip": (0, 0, 264, 21),
    "kCloseButton": (318, 0, 18, 18),
    "kFileNameLabel": (8, 22, 190, 18),
    "kPauseButton": (8, 41, 23, 23),
    "kPlayButton": (38, 41, 23, 23),
    "kFastButton": (69, 41, 23, 23),
    "kPreviousButton": (98, 41, 23, 23),
    "kNextButton": (128, 41, 23, 23),
    "kFrameLabel": (161, 42, 47, 22),
    "kFrameEdit": (209, 42, 42, 22),
    "kGoButton": (259, 42, 38, 22),
    "kSlider": (8, 76, 336, 25),
}


def form_places():
    """The controls' places on the panel, as the player's form gives them."""
    return dict(PLACES)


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
