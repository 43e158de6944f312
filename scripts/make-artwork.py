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
# Everything is drawn here from scratch; the output is deterministic (fixed seeds, no clock,
# no metadata), so running the script twice gives the same bytes.
#
# Usage:  /usr/bin/python3 scripts/make-artwork.py      (needs Pillow: apt-get install python3-pil)

import math
import os
import random
import struct
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageOps

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RES = os.path.join(ROOT, "resources")


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def smoothstep(a, b, v):
    t = clamp01((v - a) / (b - a))
    return t * t * (3.0 - 2.0 * t)


def lerp3(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


# ---------------------------------------------------------------------------------------------
# GIF writer.  Written out by hand so that every frame keeps exactly the delay, disposal method
# and transparent index we choose (one global 256-entry colour table, full-size frames).
# ---------------------------------------------------------------------------------------------

def lzw_encode(pixels, min_code_size=8):
    clear = 1 << min_code_size
    eoi = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0
    code_size = min_code_size + 1

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    table = {}
    next_code = eoi + 1
    emit(clear, code_size)
    it = iter(pixels)
    prefix = next(it)
    for c in it:
        key = (prefix << 8) | c
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix, code_size)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << code_size) and code_size < 12:
                code_size += 1
        else:
            emit(clear, code_size)
            table = {}
            next_code = eoi + 1
            code_size = min_code_size + 1
        prefix = c
    emit(prefix, code_size)
    emit(eoi, code_size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def write_gif(path, width, height, palette, frames, delays, transparent, disposal=1, loop=0):
    assert len(palette) == 256 and len(frames) == len(delays)
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", width, height, 0xF7, 0, 0)
    for rgb in palette:
        data += bytes(rgb)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01" + struct.pack("<H", loop) + b"\x00"
    for pixels, delay in zip(frames, delays):
        assert len(pixels) == width * height
        data += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, (disposal << 2) | 1, delay, transparent, 0)
        data += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
        data.append(8)
        lzw = lzw_encode(pixels)
        for i in range(0, len(lzw), 255):
            chunk = lzw[i:i + 255]
            data.append(len(chunk))
            data += chunk
        data.append(0)
    data.append(0x3B)
    with open(path, "wb") as f:
        f.write(bytes(data))


# ---------------------------------------------------------------------------------------------
# The Earth.  Continents are rough outlines in (longitude, latitude) degrees, drawn into an
# equirectangular map, roughened with fractal noise and projected onto a lit sphere.
# ---------------------------------------------------------------------------------------------

AFRICA = [(-17.5, 14.7), (-16.5, 19.5), (-17.0, 21.0), (-16.0, 23.5), (-14.5, 26.0), (-13.0, 27.8),
          (-9.7, 30.0), (-9.5, 32.5), (-6.8, 34.2), (-5.9, 35.8), (-2.0, 35.2), (1.0, 36.5),
          (5.0, 36.8), (9.8, 37.3), (11.0, 36.8), (10.2, 35.0), (11.0, 33.5), (15.2, 32.3),
          (17.0, 31.0), (19.5, 30.3), (20.1, 32.0), (22.0, 32.9), (25.0, 31.8), (29.0, 30.9),
          (32.2, 31.3), (34.2, 31.3), (34.9, 29.5), (34.0, 27.7), (33.5, 26.5), (35.5, 23.5),
          (37.3, 19.5), (38.6, 17.0), (39.5, 15.5), (41.5, 13.5), (43.3, 12.5), (44.0, 10.5),
          (46.0, 10.7), (48.5, 11.2), (51.2, 11.8), (51.0, 10.4), (49.8, 7.5), (48.0, 4.5),
          (45.5, 2.0), (42.5, -0.5), (40.5, -2.5), (39.2, -4.7), (39.0, -7.0), (39.5, -9.0),
          (40.5, -10.5), (40.6, -14.5), (39.5, -16.8), (36.5, -19.0), (35.3, -21.5), (35.5, -24.0),
          (32.9, -26.0), (32.4, -28.5), (30.5, -31.0), (28.0, -32.8), (25.6, -34.0), (22.0, -34.0),
          (20.0, -34.8), (18.4, -34.2), (18.0, -32.0), (17.2, -29.5), (15.2, -27.0), (14.5, -23.0),
          (13.0, -20.0), (11.8, -17.2), (12.2, -13.5), (13.6, -11.0), (13.2, -8.8), (12.2, -6.0),
          (11.0, -3.5), (9.3, -1.0), (9.5, 2.0), (9.7, 3.8), (8.7, 4.5), (6.0, 4.3), (4.5, 6.2),
          (2.5, 6.3), (0.0, 5.5), (-2.0, 4.8), (-4.0, 5.2), (-7.5, 4.4), (-9.5, 5.5), (-11.5, 6.9),
          (-13.3, 9.0), (-14.7, 10.8), (-16.7, 12.5)]

MADAGASCAR = [(49.3, -12.0), (50.4, -15.5), (49.5, -17.5), (47.2, -25.0), (45.2, -25.5),
              (44.0, -24.9), (43.3, -22.0), (44.4, -19.8), (44.0, -17.0), (46.4, -15.7),
              (47.9, -13.5)]

EURASIA = [(-5.6, 36.0), (-6.3, 36.8), (-7.4, 37.2), (-8.9, 37.0), (-8.8, 38.7), (-9.5, 39.4),
           (-8.7, 41.0), (-8.9, 42.5), (-9.3, 43.0), (-8.0, 43.7), (-5.0, 43.5), (-1.8, 43.4),
           (-1.2, 44.8), (-1.2, 46.2), (-2.5, 47.3), (-4.6, 48.0), (-3.0, 48.8), (-1.6, 48.7),
           (-1.3, 49.7), (0.2, 49.5), (1.6, 50.2), (2.5, 51.1), (4.0, 51.8), (4.8, 53.0), (7.0, 53.5),
           (8.6, 53.9), (8.6, 55.5), (8.1, 56.8), (9.9, 57.6), (10.6, 57.7), (10.5, 56.2),
           (10.0, 55.0), (11.0, 54.0), (13.0, 54.5), (14.5, 53.9), (18.0, 54.8), (19.5, 54.4),
           (21.0, 55.5), (21.0, 57.0), (22.0, 57.6), (23.5, 57.0), (24.3, 57.8), (23.5, 59.2),
           (28.0, 59.5), (29.5, 60.0), (25.0, 60.2), (22.5, 60.0), (21.4, 61.0), (21.5, 63.0),
           (25.0, 65.0), (24.0, 65.8), (22.0, 65.6), (21.0, 64.5), (19.0, 63.5), (17.3, 62.3),
           (17.3, 60.7), (18.8, 60.0), (18.4, 59.3), (16.5, 57.0), (16.0, 56.2), (14.3, 55.5),
           (12.8, 55.9), (12.6, 56.6), (11.8, 58.0), (11.2, 59.0), (9.5, 59.0), (8.0, 58.2),
           (6.6, 58.1), (5.5, 58.8), (5.0, 60.5), (5.0, 62.0), (7.0, 62.8), (10.0, 64.0),
           (12.0, 65.5), (13.5, 67.5), (15.5, 68.5), (18.0, 69.5), (22.0, 70.3), (25.7, 71.1),
           (28.5, 70.9), (31.0, 70.0), (33.0, 69.3), (36.0, 69.0), (41.0, 67.5), (40.0, 66.5),
           (44.0, 66.2), (44.5, 68.5), (53.0, 68.5), (55.0, 68.3), (58.0, 68.9), (61.0, 69.7),
           (66.0, 69.3), (68.5, 68.2), (70.0, 73.0), (72.0, 72.8), (75.0, 72.5), (80.0, 73.5),
           (87.0, 75.0), (100.0, 77.0), (104.0, 77.7), (112.0, 76.0), (120.0, 73.0), (130.0, 71.0),
           (140.0, 72.5), (150.0, 71.0), (160.0, 69.5), (170.0, 70.0), (179.9, 68.5), (179.9, 65.0),
           (177.0, 62.5), (170.0, 60.0), (163.0, 59.8), (162.0, 56.0), (156.5, 51.0), (156.0, 57.5),
           (152.0, 59.0), (143.0, 59.3), (137.0, 54.0), (140.5, 48.5), (135.0, 43.5), (130.0, 42.5),
           (129.5, 36.0), (126.5, 34.5), (126.0, 37.5), (125.0, 39.5), (121.5, 40.5), (119.5, 37.0),
           (122.5, 37.0), (120.5, 36.0), (119.0, 34.5), (120.8, 32.0), (122.0, 30.5), (121.0, 28.0),
           (119.5, 25.5), (116.5, 23.0), (113.5, 22.3), (110.5, 21.0), (108.0, 21.6), (106.5, 20.0),
           (106.0, 18.5), (107.5, 16.5), (109.3, 13.0), (109.0, 11.5), (107.0, 10.5), (105.0, 8.8),
           (104.8, 10.3), (103.0, 11.0), (100.0, 13.4), (99.2, 10.5), (100.5, 7.0), (102.3, 6.2),
           (103.5, 4.5), (103.5, 1.4), (101.3, 2.8), (100.3, 5.0), (98.3, 8.0), (98.5, 13.0),
           (97.6, 16.5), (94.3, 16.0), (94.6, 18.5), (92.5, 21.0), (91.8, 22.5), (90.5, 22.0),
           (88.5, 21.8), (86.9, 20.8), (85.0, 19.3), (82.2, 16.6), (80.3, 15.5), (80.2, 13.0),
           (79.9, 10.3), (78.3, 8.9), (77.5, 8.1), (76.3, 9.5), (75.5, 11.5), (74.5, 14.5),
           (73.5, 16.5), (72.8, 19.0), (72.7, 21.0), (70.0, 21.0), (69.0, 22.3), (68.5, 23.5),
           (67.3, 24.6), (66.5, 25.4), (64.5, 25.2), (61.5, 25.1), (58.0, 25.7), (57.0, 27.0),
           (56.3, 27.2), (54.5, 26.7), (52.0, 27.8), (50.3, 30.0), (48.5, 30.0), (48.4, 28.4),
           (49.5, 27.0), (50.8, 25.5), (51.2, 26.1), (51.6, 25.0), (51.5, 24.3), (54.0, 24.2),
           (56.0, 26.0), (56.4, 26.4), (56.3, 24.8), (57.0, 23.9), (58.8, 23.5), (59.8, 22.4),
           (58.5, 20.5), (57.8, 19.0), (56.0, 17.9), (55.0, 17.0), (52.2, 15.6), (49.0, 14.3),
           (45.0, 12.8), (43.5, 12.7), (42.8, 14.8), (42.7, 16.5), (41.0, 19.5), (39.2, 21.5),
           (38.5, 23.5), (37.2, 25.0), (35.7, 27.5), (34.9, 29.5), (34.5, 31.0), (35.0, 32.8),
           (35.9, 35.0), (36.0, 36.2), (34.5, 36.8), (32.5, 36.1), (30.5, 36.5), (28.3, 36.8),
           (27.3, 37.5), (26.3, 38.3), (26.8, 39.5), (26.2, 40.3), (26.0, 40.8), (24.0, 40.8),
           (22.9, 40.5), (23.8, 39.0), (22.8, 37.5), (22.5, 36.5), (21.7, 36.8), (21.1, 38.3),
           (19.9, 39.7), (19.4, 40.5), (19.5, 41.8), (18.5, 42.5), (16.0, 43.5), (14.0, 44.9),
           (13.6, 45.5), (12.3, 45.3), (12.5, 44.2), (13.6, 43.5), (16.0, 41.5), (18.5, 40.2),
           (17.0, 39.0), (16.6, 38.4), (15.7, 38.0), (15.6, 40.0), (14.0, 40.8), (12.0, 41.8),
           (10.5, 43.0), (8.8, 44.4), (7.5, 43.8), (6.0, 43.1), (4.0, 43.5), (3.0, 42.6),
           (3.2, 41.9), (0.8, 41.0), (0.0, 39.8), (-0.3, 38.5), (-1.0, 37.6), (-2.2, 36.7),
           (-4.4, 36.7)]

BLACK_SEA = [(27.5, 42.0), (28.0, 43.5), (28.7, 44.3), (30.5, 46.5), (31.8, 46.6), (33.5, 46.0),
             (32.5, 45.4), (33.6, 44.5), (35.5, 45.1), (37.0, 45.3), (38.2, 46.5), (39.2, 47.2),
             (37.5, 45.0), (38.5, 44.3), (40.0, 43.3), (41.6, 41.6), (40.0, 41.0), (37.5, 41.1),
             (35.5, 42.0), (33.0, 42.0), (31.0, 41.2), (29.0, 41.2), (28.0, 41.6)]

CASPIAN = [(46.7, 44.6), (47.5, 45.6), (49.0, 46.6), (51.5, 47.0), (53.1, 46.9), (53.0, 45.3),
           (51.3, 44.5), (51.3, 43.2), (52.7, 42.2), (52.8, 41.0), (54.0, 40.8), (53.0, 39.3),
           (53.9, 37.3), (51.5, 36.8), (49.0, 37.5), (48.9, 38.5), (49.5, 40.2), (48.5, 41.8),
           (47.5, 43.0)]

SOUTH_AMERICA = [(-77.3, 8.6), (-75.5, 10.5), (-73.0, 11.5), (-71.5, 12.4), (-70.0, 11.5),
                 (-68.0, 10.5), (-64.0, 10.6), (-61.5, 10.6), (-60.0, 8.5), (-57.5, 6.0),
                 (-54.0, 5.8), (-51.5, 4.2), (-50.0, 1.8), (-49.5, 0.0), (-48.5, -1.0),
                 (-44.5, -2.5), (-41.0, -2.9), (-38.5, -3.7), (-35.3, -5.2), (-34.8, -7.5),
                 (-35.5, -9.5), (-37.2, -11.5), (-38.9, -13.0), (-39.0, -17.5), (-40.0, -20.0),
                 (-41.0, -22.0), (-43.2, -23.0), (-45.5, -23.9), (-48.5, -26.0), (-48.6, -28.5),
                 (-50.5, -31.0), (-52.5, -33.5), (-53.5, -34.5), (-55.0, -34.9), (-57.5, -34.5),
                 (-57.5, -36.2), (-57.6, -38.2), (-62.0, -39.0), (-62.3, -40.8), (-65.0, -41.0),
                 (-64.0, -42.5), (-65.5, -45.0), (-67.5, -46.5), (-66.0, -48.0), (-68.5, -50.5),
                 (-69.0, -52.0), (-68.5, -53.5), (-66.5, -55.0), (-70.5, -55.5), (-74.0, -52.5),
                 (-75.5, -48.5), (-74.0, -44.5), (-73.5, -41.5), (-73.5, -37.0), (-71.5, -32.5),
                 (-71.3, -28.0), (-70.3, -23.0), (-70.2, -18.5), (-75.5, -15.0), (-77.0, -12.0),
                 (-79.0, -8.0), (-81.2, -5.5), (-80.0, -2.5), (-80.5, 0.5), (-79.5, 1.5),
                 (-78.5, 3.0), (-77.3, 4.5), (-77.5, 7.0)]

NORTH_AMERICA = [(-80.0, 25.2), (-80.1, 27.0), (-80.6, 28.5), (-81.4, 30.5), (-81.0, 31.8),
                 (-79.0, 33.3), (-76.5, 34.8), (-75.5, 35.5), (-76.0, 37.0), (-75.5, 38.5),
                 (-74.0, 40.5), (-72.0, 41.0), (-70.0, 41.7), (-70.5, 43.0), (-68.0, 44.3),
                 (-66.0, 45.0), (-65.5, 43.6), (-61.0, 45.2), (-64.0, 47.0), (-65.0, 49.2),
                 (-60.0, 50.2), (-57.0, 51.5), (-56.0, 52.5), (-56.0, 54.0), (-60.0, 55.5),
                 (-61.5, 57.0), (-64.5, 60.3), (-69.5, 59.0), (-70.0, 61.0), (-78.0, 62.3),
                 (-85.0, 66.0), (-95.0, 68.5), (-110.0, 68.5), (-125.0, 70.0), (-140.0, 69.5),
                 (-160.0, 70.5), (-165.0, 68.0), (-165.0, 60.0), (-150.0, 59.5), (-135.0, 57.0),
                 (-125.0, 48.0), (-124.0, 40.0), (-117.0, 32.5), (-110.0, 23.0), (-105.0, 20.0),
                 (-97.0, 16.0), (-92.0, 14.5), (-87.0, 13.0), (-83.5, 9.0), (-80.0, 8.0),
                 (-77.3, 8.6), (-79.0, 9.5), (-82.5, 9.5), (-83.5, 15.0), (-87.5, 16.0),
                 (-88.5, 18.5), (-87.0, 21.5), (-90.5, 21.0), (-91.5, 18.5), (-94.5, 18.2),
                 (-97.0, 20.5), (-97.5, 25.0), (-97.0, 28.0), (-94.0, 29.5), (-89.5, 30.2),
                 (-85.0, 29.8), (-83.0, 29.0), (-82.5, 27.0), (-81.2, 25.2)]

HUDSON_BAY = [(-94.5, 59.0), (-92.5, 57.0), (-88.0, 56.5), (-82.5, 55.0), (-82.0, 52.5),
              (-79.5, 51.5), (-78.8, 54.5), (-77.0, 58.0), (-78.0, 62.0), (-86.0, 64.5),
              (-91.0, 62.8)]

GREENLAND = [(-73.0, 78.5), (-60.0, 82.0), (-40.0, 83.5), (-20.0, 82.5), (-12.0, 81.5),
             (-18.0, 77.0), (-19.0, 74.0), (-22.0, 71.5), (-22.0, 70.0), (-26.0, 68.5),
             (-32.0, 68.0), (-36.0, 65.8), (-40.0, 65.0), (-42.5, 61.0), (-44.5, 60.0),
             (-48.0, 61.0), (-50.5, 64.0), (-51.5, 66.5), (-53.5, 68.5), (-51.0, 70.0),
             (-54.5, 71.0), (-56.0, 74.0), (-58.5, 75.8), (-66.0, 76.0), (-71.0, 77.5)]

ISLANDS = [
    # Great Britain, Ireland, Iceland
    [(-5.7, 50.0), (-3.0, 50.6), (1.4, 51.2), (1.7, 52.7), (0.3, 53.4), (-0.5, 54.5), (-1.6, 55.6),
     (-2.5, 56.0), (-1.8, 57.6), (-3.3, 58.6), (-5.0, 58.6), (-6.2, 57.5), (-5.6, 56.3),
     (-4.9, 55.7), (-5.0, 54.8), (-3.3, 54.9), (-3.0, 53.5), (-4.6, 53.2), (-4.2, 52.2),
     (-5.2, 51.8), (-3.0, 51.4), (-4.2, 51.2)],
    [(-6.0, 52.2), (-6.2, 53.8), (-5.5, 54.6), (-7.2, 55.3), (-8.5, 54.5), (-10.0, 54.2),
     (-10.0, 53.2), (-9.5, 52.2), (-10.3, 51.9), (-8.5, 51.6)],
    [(-24.0, 65.5), (-22.0, 66.4), (-18.0, 66.2), (-15.0, 66.2), (-13.6, 65.2), (-15.0, 64.3),
     (-18.0, 63.4), (-21.0, 63.8), (-22.7, 64.0)],
    # Mediterranean islands
    [(12.4, 38.1), (15.6, 38.3), (15.1, 36.7), (12.5, 37.6)],
    [(8.4, 39.0), (9.6, 39.2), (9.8, 41.0), (8.2, 41.0)],
    [(8.6, 41.4), (9.4, 41.4), (9.5, 43.0), (8.6, 42.4)],
    [(23.5, 35.5), (26.3, 35.4), (26.2, 34.9), (23.6, 35.0)],
    [(32.3, 34.7), (34.6, 35.7), (33.9, 34.9), (32.7, 34.6)],
    # Sri Lanka, Sumatra
    [(79.9, 9.7), (81.3, 8.5), (81.9, 7.0), (81.2, 6.1), (80.1, 6.0), (79.8, 8.0)],
    [(95.3, 5.6), (98.0, 4.0), (100.5, 2.0), (104.0, -1.0), (106.0, -3.0), (105.8, -5.8),
     (104.5, -5.9), (102.0, -4.0), (100.3, -1.0), (98.7, 1.7)],
    # Newfoundland, Baffin Island, Cuba, Hispaniola
    [(-59.3, 47.6), (-53.0, 46.7), (-52.7, 49.0), (-55.5, 51.6)],
    [(-62.0, 66.5), (-68.0, 62.5), (-75.0, 64.5), (-80.0, 64.0), (-90.0, 69.0), (-80.0, 73.5),
     (-70.0, 70.0)],
    [(-85.0, 21.9), (-81.0, 23.1), (-77.0, 22.0), (-74.1, 20.2), (-77.7, 19.8), (-80.5, 21.6),
     (-84.0, 21.8)],
    [(-74.5, 18.4), (-72.5, 19.9), (-69.0, 19.6), (-68.4, 18.5), (-71.0, 17.7)],
    # Svalbard, Novaya Zemlya
    [(11.0, 78.5), (16.0, 80.0), (22.0, 80.4), (27.0, 79.5), (21.0, 77.5), (16.0, 76.5),
     (13.0, 77.5)],
    [(52.0, 71.5), (56.0, 74.0), (62.0, 76.5), (68.0, 76.8), (60.0, 73.5), (56.0, 71.0),
     (53.0, 70.8)],
]

ANTARCTICA = ([(-180.0, -90.0)]
              + [(lon, -69.0 + 2.5 * math.sin(math.radians(lon * 3.0)) - 5.0 * math.exp(-((lon + 50.0) / 18.0) ** 2)
                  - 6.0 * math.exp(-((lon + 170.0) / 20.0) ** 2))
                 for lon in range(-180, 181, 5)]
              + [(180.0, -90.0)])

DRY_LANDS = [
    [(-16, 17), (-16, 27), (-8, 31), (0, 33), (10, 32), (20, 31), (30, 31), (34, 28), (37, 20),
     (33, 16), (20, 15), (10, 15.5), (0, 15.5)],
    [(35, 30), (38, 33), (47, 31), (48, 29), (56, 24), (58, 22), (52, 17), (45, 13.5), (43, 15),
     (39, 21), (35, 28)],
    [(44, 33), (48, 36), (53, 37), (58, 38), (63, 42), (70, 46), (80, 45), (90, 45), (100, 43),
     (110, 43), (115, 40), (105, 37), (95, 36), (85, 35), (75, 34), (70, 28), (66, 25), (60, 25),
     (52, 28), (48, 31)],
    [(12, -16), (14, -24), (17, -29), (22, -30), (26, -27), (26, -20), (20, -18), (14, -15)],
    [(40, 12), (51, 12), (48, 4), (41, 2), (38, 6)],
    [(-72, -18), (-68, -30), (-66, -40), (-70, -48), (-66, -52), (-64, -42), (-62, -35),
     (-66, -24)],
    [(-115, 40), (-105, 42), (-100, 30), (-105, 25), (-112, 28)],
]

FORESTS = [
    [(9, 4), (12, 5), (28, 4), (30, 0), (28, -5), (20, -7), (13, -5), (9, -1)],
    [(-75, -10), (-70, 2), (-60, 5), (-50, 0), (-45, -5), (-55, -12), (-65, -13)],
    [(95, 25), (110, 22), (108, 10), (98, 5), (93, 15)],
    [(25, 60), (40, 62), (60, 62), (90, 60), (120, 62), (130, 55), (100, 52), (60, 55), (35, 55)],
    [(-130, 58), (-100, 58), (-80, 52), (-65, 50), (-70, 56), (-100, 62), (-125, 64)],
    [(-4, 7), (-1, 10), (8, 10), (10, 6), (0, 5)],
]

ICE_SHEETS = [GREENLAND, ANTARCTICA]

EARTH_W, EARTH_H = 476, 473
EARTH_DELAYS = [50, 20, 20, 20, 20, 20, 100, 20, 20, 20, 20, 20]
EARTH_CX, EARTH_CY = EARTH_W / 2.0, EARTH_H / 2.0
EARTH_R = 148.0
VIEW_LAT, VIEW_LON = 20.0, 16.0
TEX_W, TEX_H = 2048, 1024


def tex_xy(lon, lat):
    return ((lon + 180.0) * TEX_W / 360.0, (90.0 - lat) * TEX_H / 180.0)


def mask_map(polys, holes=(), blur=0.0):
    im = Image.new("L", (TEX_W, TEX_H), 0)
    d = ImageDraw.Draw(im)
    for p in polys:
        d.polygon([tex_xy(*q) for q in p], fill=255)
    for p in holes:
        d.polygon([tex_xy(*q) for q in p], fill=0)
    if blur:
        im = im.filter(ImageFilter.GaussianBlur(blur))
    return im


def noise_map(rng, cells, octaves):
    """Fractal value noise: random grids enlarged bicubically and blended octave by octave."""
    acc = None
    total = 0.0
    for k in range(octaves):
        gh = cells * (2 ** k)
        gw = gh * 2
        g = Image.new("L", (gw, gh))
        g.putdata([rng.randrange(256) for _ in range(gw * gh)])
        o = g.resize((TEX_W, TEX_H), Image.BICUBIC)
        a = 0.55 ** k
        if acc is None:
            acc, total = o, a
        else:
            total += a
            acc = Image.blend(acc, o, a / total)
    return ImageOps.autocontrast(acc, cutoff=0.5)


def render_globe(ss=2):
    """Returns (premultiplied RGB, alpha) images of the globe with its atmosphere, full canvas."""
    rng = random.Random(20240611)
    land_mask = mask_map([AFRICA, MADAGASCAR, EURASIA, SOUTH_AMERICA, NORTH_AMERICA, GREENLAND,
                          ANTARCTICA] + ISLANDS, [BLACK_SEA, CASPIAN, HUDSON_BAY], blur=2.5).tobytes()
    shelf = mask_map([AFRICA, MADAGASCAR, EURASIA, SOUTH_AMERICA, NORTH_AMERICA, GREENLAND,
                      ANTARCTICA] + ISLANDS, [BLACK_SEA, CASPIAN, HUDSON_BAY], blur=14).tobytes()
    dry = mask_map(DRY_LANDS, blur=16).tobytes()
    forest = mask_map(FORESTS, blur=14).tobytes()
    ice = mask_map(ICE_SHEETS, blur=6).tobytes()
    warp_a = noise_map(rng, 6, 4).tobytes()
    warp_b = noise_map(rng, 6, 4).tobytes()
    fine = noise_map(rng, 24, 4).tobytes()
    tone = noise_map(rng, 10, 5).tobytes()
    cloud = noise_map(rng, 8, 5).tobytes()
    streak = noise_map(rng, 3, 5).tobytes()

    lx, ly, lz = -0.48, -0.52, 0.70
    ln = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / ln, ly / ln, lz / ln
    hx, hy, hz = lx, ly, lz + 1.0
    hn = math.sqrt(hx * hx + hy * hy + hz * hz)
    hx, hy, hz = hx / hn, hy / hn, hz / hn
    sin0, cos0 = math.sin(math.radians(VIEW_LAT)), math.cos(math.radians(VIEW_LAT))

    deep = (8, 30, 92)
    shallow = (28, 92, 168)
    greens = ((92, 150, 58), (56, 118, 46))
    woods = (30, 92, 40)
    sands = ((212, 178, 118), (186, 140, 86))
    snow = (236, 242, 248)
    air = (120, 178, 255)

    W, H = EARTH_W * ss, EARTH_H * ss
    R = EARTH_R
    rgb = bytearray(W * H * 3)
    alpha = bytearray(W * H)
    glow_w = 7.0
    for sy in range(H):
        y = (sy + 0.5) / ss
        dy = (y - EARTH_CY) / R
        if abs(dy) > 1.0 + glow_w / R:
            continue
        for sx in range(W):
            x = (sx + 0.5) / ss
            dx = (x - EARTH_CX) / R
            rr = dx * dx + dy * dy
            o = sy * W + sx
            if rr > 1.0:
                d = (math.sqrt(rr) - 1.0) * R
                if d >= glow_w:
                    continue
                # thin atmosphere just outside the limb, brighter on the lit side
                r1 = math.sqrt(rr)
                lit = clamp01(0.30 + 0.9 * ((dx / r1) * lx + (dy / r1) * ly))
                a = 0.85 * math.exp(-d / 2.0) * (0.35 + 0.65 * lit)
                c = (air[0] * (0.55 + 0.6 * lit), air[1] * (0.55 + 0.6 * lit), min(255.0, air[2] * (0.6 + 0.5 * lit)))
                rgb[3 * o] = min(255, int(c[0] * a + 0.5))
                rgb[3 * o + 1] = min(255, int(c[1] * a + 0.5))
                rgb[3 * o + 2] = min(255, int(c[2] * a + 0.5))
                alpha[o] = min(255, int(a * 255 + 0.5))
                continue
            nz = math.sqrt(1.0 - rr)
            # view coordinates (y up) tilted so that the view centre lies at VIEW_LAT
            vx, vy, vz = dx, -dy, nz
            py = vy * cos0 + vz * sin0
            pz = -vy * sin0 + vz * cos0
            lat = math.degrees(math.asin(max(-1.0, min(1.0, py))))
            lon = VIEW_LON + math.degrees(math.atan2(vx, pz))
            if lon >= 180.0:
                lon -= 360.0
            elif lon < -180.0:
                lon += 360.0
            tx = int((lon + 180.0) * TEX_W / 360.0) % TEX_W
            ty = min(TEX_H - 1, int((90.0 - lat) * TEX_H / 180.0))
            i = ty * TEX_W + tx
            wlon = lon + (warp_a[i] - 128) / 128.0 * 1.3 / max(0.2, math.cos(math.radians(lat)))
            wlat = lat + (warp_b[i] - 128) / 128.0 * 1.0
            tx2 = int((wlon + 180.0) * TEX_W / 360.0) % TEX_W
            ty2 = max(0, min(TEX_H - 1, int((90.0 - wlat) * TEX_H / 180.0)))
            j = ty2 * TEX_W + tx2
            field = land_mask[j] / 255.0 + (fine[i] - 128) / 255.0 * 0.55
            land = smoothstep(0.44, 0.56, field)
            t1 = tone[i] / 255.0
            # ocean
            sh = shelf[i] / 255.0
            oc = lerp3(deep, shallow, clamp01(sh * 1.3) ** 1.6 * 0.85 + (t1 - 0.5) * 0.12)
            # land: greens, forests, dry lands, ice
            g = lerp3(greens[0], greens[1], t1)
            g = lerp3(g, woods, clamp01(forest[i] / 255.0 * 1.4 + (fine[i] - 128) / 400.0))
            dr = clamp01(dry[i] / 255.0 * 1.5 + (t1 - 0.5) * 0.7)
            g = lerp3(g, lerp3(sands[0], sands[1], fine[i] / 255.0), smoothstep(0.25, 0.75, dr))
            ic = max(clamp01(ice[i] / 255.0 * 1.3 - 0.15), smoothstep(70.0, 78.0, abs(lat)))
            g = lerp3(g, snow, ic)
            col = lerp3(oc, g, land)
            seaice = smoothstep(80.0, 86.0, lat)
            col = lerp3(col, snow, seaice * (1.0 - land))
            # clouds: more along the equator and the storm belts, fewer over the deserts
            belt = 0.55 + 0.25 * math.exp(-((lat - 6.0) / 10.0) ** 2) + 0.2 * math.exp(-((abs(lat) - 55.0) / 12.0) ** 2) \
                - 0.3 * math.exp(-((abs(lat) - 25.0) / 8.0) ** 2)
            cv = cloud[i] / 255.0 * 0.7 + streak[i] / 255.0 * 0.3
            cl = smoothstep(0.6, 0.86, cv * belt + 0.22) * 0.85
            col = lerp3(col, (250, 250, 252), cl)
            # lighting
            ndl = dx * lx + dy * ly + nz * lz
            diff = clamp01(ndl)
            light = 0.07 + 1.0 * diff ** 0.85
            shine = 0.0
            if ndl > 0.0:
                ndh = dx * hx + dy * hy + nz * hz
                if ndh > 0.0:
                    shine = (ndh ** 50) * 0.55 * (1.0 - land) * (1.0 - cl) * (1.0 - seaice)
            c = (col[0] * light + 255 * shine, col[1] * light + 250 * shine, col[2] * light + 235 * shine)
            # atmosphere haze towards the limb
            f = (1.0 - nz) ** 2.2 * 0.75
            haze = clamp01(ndl + 0.35)
            c = lerp3(c, (air[0] * haze, air[1] * haze, air[2] * haze), f)
            rgb[3 * o] = min(255, max(0, int(c[0] + 0.5)))
            rgb[3 * o + 1] = min(255, max(0, int(c[1] + 0.5)))
            rgb[3 * o + 2] = min(255, max(0, int(c[2] + 0.5)))
            alpha[o] = 255
    rgb_im = Image.frombytes("RGB", (W, H), bytes(rgb)).reduce(ss)
    a_im = Image.frombytes("L", (W, H), bytes(alpha)).reduce(ss)
    return rgb_im, a_im


# The halo: a yellow corona with 16 long and 16 short rays between them; the rays grow from
# frame 0 to frame 6 and shrink back again.
RAY_LONG, RAY_SHORT = 16, 16
RAMP_LEVELS = 56
RAMP_STOPS = [(0.0, (0, 0, 0)), (0.12, (52, 16, 0)), (0.32, (160, 64, 0)), (0.55, (240, 160, 16)),
              (0.78, (255, 226, 60)), (1.0, (255, 252, 206))]


def ramp_colour(v):
    for (a, ca), (b, cb) in zip(RAMP_STOPS, RAMP_STOPS[1:]):
        if v <= b:
            t = (v - a) / (b - a)
            return tuple(int(round(ca[k] + (cb[k] - ca[k]) * t)) for k in range(3))
    return RAMP_STOPS[-1][1]


def halo_geometry():
    """Per-pixel distances to the nearest long and short ray (computed once for all frames)."""
    geo = []
    R = EARTH_R
    step_l = 2.0 * math.pi / RAY_LONG
    step_s = 2.0 * math.pi / RAY_SHORT
    for y in range(EARTH_H):
        py = y + 0.5 - EARTH_CY
        for x in range(EARTH_W):
            px = x + 0.5 - EARTH_CX
            r = math.hypot(px, py)
            if r < R - 2.0:
                geo.append(None)
                continue
            th = math.atan2(px, -py)  # 0 points straight up
            dl = (th + step_l / 2.0) % step_l - step_l / 2.0
            ds = (th) % step_s - step_s / 2.0
            geo.append((r - R, r * math.cos(dl) - R, abs(r * math.sin(dl)),
                        r * math.cos(ds) - R, abs(r * math.sin(ds))))
    return geo


def halo_intensity(g, amp):
    d, al, pl, as_, ps = g
    if d < 0.0:
        d = 0.0
    corona = 0.95 * math.exp(-d / 12.0)
    keep = 1.0 - corona
    L = 36.0 + 46.0 * amp
    if 0.0 < al < L:
        t = 1.0 - al / L
        hw = (7.5 + 2.5 * amp) * t
        cov = clamp01(hw - pl + 0.5)
        ray = cov * (0.35 + 0.65 * t ** 0.6) + 0.45 * math.exp(-pl / 4.0) * t * t * (1.0 - cov)
        keep *= 1.0 - min(1.0, ray)
    L = 21.0 + 27.0 * amp
    if 0.0 < as_ < L:
        t = 1.0 - as_ / L
        hw = (5.0 + 1.5 * amp) * t
        cov = clamp01(hw - ps + 0.5)
        ray = cov * (0.3 + 0.6 * t ** 0.6) + 0.35 * math.exp(-ps / 3.5) * t * t * (1.0 - cov)
        keep *= 1.0 - min(1.0, ray)
    v = 1.0 - keep
    return v if v > 0.012 else 0.0


def make_earth(path):
    """Writes the animation.  Frame 0 is complete and opaque; every later frame marks the
    pixels that are unchanged since the frame before with the transparent index, and every
    frame is left in place for the next one (disposal method 1)."""
    globe_rgb, globe_a = render_globe()
    grgb = globe_rgb.tobytes()
    ga = globe_a.tobytes()
    n = EARTH_W * EARTH_H
    geo = halo_geometry()
    amps = [(1.0 - math.cos(math.pi * min(k, 12 - k) / 6.0)) / 2.0 for k in range(12)]

    ramp = [ramp_colour(i / (RAMP_LEVELS - 1)) for i in range(RAMP_LEVELS)]

    # halo intensities per frame, and the colours where the thin atmosphere lies over the halo
    intens = []
    rim_colours = []
    for amp in amps:
        fr = [0.0] * n
        for i, g in enumerate(geo):
            if g is not None:
                fr[i] = halo_intensity(g, amp)
        intens.append(fr)
        for i in range(n):
            a = ga[i]
            if 0 < a < 255:
                h = ramp_colour(fr[i])
                k = 1.0 - a / 255.0
                rim_colours.append(tuple(min(255, int(grgb[3 * i + c] + h[c] * k + 0.5)) for c in range(3)))

    # palette: halo ramp, then colours for the globe and its rim; the last index is transparent
    solid = [(grgb[3 * i], grgb[3 * i + 1], grgb[3 * i + 2]) for i in range(n) if ga[i] == 255]
    sample = solid + rim_colours
    sample_im = Image.new("RGB", (len(sample), 1))
    sample_im.putdata(sample)
    nglobe = 255 - RAMP_LEVELS
    q = sample_im.quantize(colors=nglobe, method=Image.Quantize.MEDIANCUT)
    qp = q.getpalette()[:3 * nglobe]
    globe_pal = [tuple(qp[3 * k:3 * k + 3]) for k in range(len(qp) // 3)]
    while len(globe_pal) < nglobe:
        globe_pal.append((0, 0, 0))
    palette = ramp + globe_pal
    TRANSPARENT = 255
    pal_img = Image.new("P", (1, 1))
    pal_img.putpalette([c for rgb in palette for c in rgb] + [255, 0, 255])

    # the globe itself, dithered once (it does not change from frame to frame)
    opaque = Image.frombytes("RGB", (EARTH_W, EARTH_H), grgb)
    globe_idx = opaque.quantize(palette=pal_img, dither=Image.Dither.FLOYDSTEINBERG).tobytes()

    cache = {}

    def nearest(rgb):
        k = cache.get(rgb)
        if k is None:
            best = 1 << 30
            for idx, p in enumerate(palette):
                dd = (p[0] - rgb[0]) ** 2 * 3 + (p[1] - rgb[1]) ** 2 * 4 + (p[2] - rgb[2]) ** 2 * 2
                if dd < best:
                    best, k = dd, idx
            cache[rgb] = k
        return k

    frames = []
    previous = None
    for fr in intens:
        idx = bytearray(n)
        for i in range(n):
            a = ga[i]
            if a == 255:
                idx[i] = globe_idx[i]
            elif a > 0:
                h = ramp_colour(fr[i])
                k = 1.0 - a / 255.0
                idx[i] = nearest(tuple(min(255, int(grgb[3 * i + c] + h[c] * k + 0.5)) for c in range(3)))
            else:
                lv = fr[i] * (RAMP_LEVELS - 1)
                p = previous[i] if previous is not None else 255
                if p < RAMP_LEVELS and abs(lv - p) <= 0.7:
                    # close enough to what is already shown: keep it (smaller, calmer frames)
                    idx[i] = p
                    continue
                idx[i] = min(int(lv + 0.5), RAMP_LEVELS - 1)
        full = bytes(idx)
        if previous is None:
            frames.append(full)
        else:
            frames.append(bytes(TRANSPARENT if full[i] == previous[i] else full[i] for i in range(n)))
        previous = full
    palette_out = palette + [(0, 0, 0)]
    write_gif(path, EARTH_W, EARTH_H, palette_out, frames, EARTH_DELAYS, TRANSPARENT)


# ---------------------------------------------------------------------------------------------
# Pixel icons.  Each is a grid of characters; the letters name colours in ICON_COLOURS.
# ---------------------------------------------------------------------------------------------

ICON_COLOURS = {
    "K": (0, 0, 0), "k": (52, 52, 56), "d": (104, 104, 110), "G": (150, 150, 156),
    "g": (200, 200, 204), "w": (255, 255, 255), "s": (232, 232, 236),
    "V": (8, 20, 84), "B": (22, 46, 150), "b": (56, 104, 216), "c": (104, 160, 236),
    "l": (170, 206, 250),
    "Q": (92, 0, 0), "R": (156, 10, 10), "r": (226, 40, 32), "P": (246, 150, 170),
    "Y": (196, 146, 20), "y": (250, 214, 60), "e": (255, 248, 196),
    "O": (100, 58, 20), "o": (170, 110, 50), "f": (226, 190, 134),
    "N": (24, 104, 36), "n": (84, 178, 66), "h": (140, 212, 92), "m": (196, 60, 196),
}


def grid(w, h):
    return [["."] * w for _ in range(h)]


def stamp(g, rows, dx=0, dy=0):
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch != "." and 0 <= y + dy < len(g) and 0 <= x + dx < len(g[0]):
                g[y + dy][x + dx] = ch
    return g


def outline(g, body, ch):
    """Paints ch on every empty cell that touches (4-neighbour) a cell whose colour is in body."""
    h, w = len(g), len(g[0])
    marks = []
    for y in range(h):
        for x in range(w):
            if g[y][x] != ".":
                continue
            for ax, ay in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + ax, y + ay
                if 0 <= nx < w and 0 <= ny < h and g[ny][nx] in body:
                    marks.append((x, y))
                    break
    for x, y in marks:
        g[y][x] = ch
    return g


def rows_of(g):
    return ["".join(r) for r in g]


PAGE = [
    ".kkkkkkkk.......",
    ".kwwwwwwkk......",
    ".kwwwwwwkgk.....",
    ".kwwwwwwkkkk....",
    ".kwwwwwwwwwk....",
    ".kwwwwwwwwwk....",
    ".kwwwwwwwwwk....",
    ".kwwwwwwwwwk....",
    ".kwwwwwwwwwk....",
    ".kwwwwwwwwwk....",
    ".kwwwwwwwwwk....",
    ".kwwwwwwwwwk....",
    ".kwwwwwwwwwk....",
    ".kwwwwwwwwwk....",
    ".kkkkkkkkkkk....",
]


def icon_new():
    g = stamp(grid(16, 15), PAGE)
    return stamp(g, ["..y..", "..y..", "yyeyy", "..y..", "..y.."], 11, 0)


def icon_open():
    return [
        "................",
        ".kkkk...........",
        "kYYYYk..........",
        "kYyyyYkkkkkkk...",
        "kYyyyyyyyyyyYk..",
        "kYyyyyyyyyyyYk..",
        "kYyykkkkkkkkkkkk",
        "kYykyyyyyyyyyyyk",
        "kYykyyyyyyyyyyk.",
        "kykyyyyyyyyyyyk.",
        "kykyyyyyyyyyyk..",
        "kkyyyyyyyyyyyk..",
        "kkYYYYYYYYYYk...",
        "kkkkkkkkkkkkk...",
        "................",
    ]


def icon_save():
    return [
        "BBBBBBBBBBBBBB..",
        "BbbgggggggGbbbB.",
        "BbbggggdGggbbbbB",
        "BbbggggdGggbbbbB",
        "BbbggggdGggbbbbB",
        "BbbGGGGGGGGbbbbB",
        "BbbbbbbbbbbbbbbB",
        "BbbbbbbbbbbbbbbB",
        "BbwwwwwwwwwwwwbB",
        "BbwwwwwwwwwwwwbB",
        "BbwGGGGGGGGGGwbB",
        "BbwwwwwwwwwwwwbB",
        "BbwGGGGGGGGGGwbB",
        "BbwwwwwwwwwwwwbB",
        "BBBBBBBBBBBBBBBB",
    ]


def icon_copy():
    return [
        "kkkkkkkkk.......",
        "kwwwwwwwk.......",
        "kwGGGGGwk.......",
        "kwwwwwwwk.......",
        "kwGGGkkkkkkkkkk.",
        "kwwwwkwwwwwwwwk.",
        "kwGGGkwGGGGGGwk.",
        "kwwwwkwwwwwwwwk.",
        "kwGGGkwGGGGGGwk.",
        "kwwwwkwwwwwwwwk.",
        "kkkkkkwGGGGGGwk.",
        ".....kwwwwwwwwk.",
        ".....kwGGGGGGwk.",
        ".....kwwwwwwwwk.",
        ".....kkkkkkkkkk.",
    ]


def icon_paste():
    return [
        ".....kkkk.......",
        ".OOOkgGGgkOOO...",
        ".OookkkkkkooO...",
        ".OowwwwwwwwoO...",
        ".OowGGGGGGwoO...",
        ".OowwwwwwwwoO...",
        ".OowGGGGGGwoO...",
        ".OowwwwwwwwoO...",
        ".OowGGGGwwwoO...",
        ".OowwwwwwwwoO...",
        ".OowGGGGGGwoO...",
        ".OowwwwwwwwoO...",
        ".OooooooooooO...",
        ".OOOOOOOOOOOO...",
        "................",
    ]


def icon_zoom():
    return [
        "..kkkkk.........",
        ".kwwlllk........",
        "kwllBlllk.......",
        "kwllBlllk.......",
        "klBBBBBlk.......",
        "klllBlllk.......",
        "klllBlllk.......",
        ".klllllkk.......",
        "..kkkkkkOO......",
        "........OOO.....",
        ".........OOO....",
        "..........OOO...",
        "...........OOO..",
        "............OOO.",
        ".............OO.",
    ]


def icon_gear():
    return [
        "......kkk.......",
        "..k...kgk...k...",
        ".kgk.kkgkk.kgk..",
        "..kgkgggggkgk...",
        "...kgGGGGGgk....",
        ".kkgGGkkkGGgkk..",
        "kgggGk...kGgggk.",
        "kgggGk...kGgggk.",
        "kgggGk...kGgggk.",
        ".kkgGGkkkGGgkk..",
        "...kgGGGGGgk....",
        "..kgkgggggkgk...",
        ".kgk.kkgkk.kgk..",
        "..k...kgk...k...",
        "......kkk.......",
    ]


def icon_palette():
    return [
        "................",
        "......kkkkkk....",
        "....kkffffffkk..",
        "..kkffrrffbbffk.",
        ".kffffrrffbbfffk",
        ".kfyyffffffffffk",
        "kffyyfffffffkkk.",
        "kfffffffffffk...",
        "kffkkffffnnffk..",
        "kfk..kfffnnfffk.",
        "kffkkffffffmmfk.",
        ".kffffffffmmffk.",
        "..kkffffffffkk..",
        "....kkkkkkkk....",
        "................",
    ]


def icon_select():
    g = grid(16, 15)
    for x in range(0, 12):
        if x % 2 == 0:
            g[0][x] = "k"
            g[10][x] = "k"
    for y in range(0, 11):
        if y % 2 == 0:
            g[y][0] = "k"
            g[y][11] = "k"
    arrow = [
        "k......",
        "kk.....",
        "kwk....",
        "kwwk...",
        "kwwwk..",
        "kwwwwk.",
        "kwwwwwk",
        "kwwkkkk",
        "kwkkwk.",
        "kk.kwk.",
        "k...kwk",
        "....kk.",
    ]
    # the mouse arrow drawn over the frame's lower right corner
    stamp(g, arrow, 8, 3)
    return g


def icon_screen():
    return [
        ".kkkkkkkkkkkkkk.",
        ".kGGGGGGGGGGGGk.",
        ".kGllbbbbbbbbGk.",
        ".kGlbbbbbbbbbGk.",
        ".kGbbbbbbbbbbGk.",
        ".kGbbbbbbbbbbGk.",
        ".kGbbbbbbbbbbGk.",
        ".kGbbbbbbbbbbGk.",
        ".kGbbbbbbbbbbGk.",
        ".kGGGGGGGGGGGGk.",
        ".kkkkkkkkkkkkkk.",
        "......kGGk......",
        ".....kkGGkk.....",
        "...kGGGGGGGGk...",
        "...kkkkkkkkkk...",
    ]


def icon_play():
    g = grid(16, 15)
    for y in range(15):
        for x in range(16):
            px, py = x + 0.5, y + 0.5
            # triangle (3,1)-(3,14)-(14,7.5)
            if px >= 3.5 and abs(py - 7.5) <= (14.0 - px) * 6.0 / 10.5 + 0.05 and px <= 13.5:
                g[y][x] = "B"
    for y in range(15):
        for x in range(16):
            if g[y][x] == "B":
                edge = any(not (0 <= x + ax < 16 and 0 <= y + ay < 15) or g[y + ay][x + ax] == "."
                           for ax, ay in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                if edge:
                    g[y][x] = "V"
    # a little light on the upper edge
    for y in range(15):
        for x in range(16):
            if g[y][x] == "B" and g[y - 1][x] == "V" and x < 9:
                g[y][x] = "b"
    return g


def icon_clapper():
    g = grid(16, 15)
    # hinged stick, opened upwards
    hx, hy = 0.6, 6.2
    ang = math.radians(-17.0)
    ux, uy = math.cos(ang), math.sin(ang)
    nx, ny = uy, -ux
    for y in range(15):
        for x in range(16):
            px, py = x + 0.5 - hx, y + 0.5 - hy
            u = px * ux + py * uy
            v = px * nx + py * ny
            if 0.0 <= u <= 15.6 and -0.2 <= v <= 3.4:
                inner = 0.8 <= v <= 2.5 and 0.9 <= u <= 14.8
                if inner and int((u + v * 0.9) / 2.2) % 2 == 0:
                    g[y][x] = "w"
                else:
                    g[y][x] = "k"
    body = [
        "kkkkkkkkkkkkkkkk",
        "kwwkkwwkkwwkkwwk",
        "kkkkkkkkkkkkkkkk",
        "kddddddddddddddk",
        "kdgggggdddggggdk",
        "kddddddddddddddk",
        "kdgggddggggggddk",
        "kddddddddddddddk",
        "kkkkkkkkkkkkkkkk",
    ]
    stamp(g, body, 0, 6)
    return g


def icon_tools():
    g = grid(16, 15)
    # hammer: wooden handle along the anti-diagonal, steel head across it at the upper right
    for y in range(15):
        for x in range(16):
            s, t = x + y, x - y
            if 14 <= s <= 15 and -12 <= t <= 5:
                g[y][x] = "o"
            if 6 <= t <= 9 and 9 <= s <= 20:
                g[y][x] = "G"
    # screwdriver: steel shaft from the tip at the upper left, red grip at the lower right
    for y in range(15):
        for x in range(16):
            s, t = x + y, x - y
            if 0 <= t <= 1 and 3 <= s <= 15:
                g[y][x] = "g"
            if 0 <= t <= 1 and 16 <= s <= 17:
                g[y][x] = "G"
            if -1 <= t <= 2 and 18 <= s <= 27 and not (t in (-1, 2) and s in (18, 27)):
                g[y][x] = "r"
    outline(g, "oGgr", "k")
    for y in range(15):
        for x in range(16):
            if g[y][x] == "r" and x - y >= 1:
                g[y][x] = "R"
            if g[y][x] == "G" and x - y == 9:
                g[y][x] = "d"
            if g[y][x] == "g" and x - y == 1:
                g[y][x] = "G"
    return g


def icon_cross():
    g = grid(16, 15)
    for y in range(15):
        for x in range(16):
            dx, dy = x - 7.5, y - 7
            if abs(dx) <= 6.5 and abs(dy) <= 6:
                if abs(dx - dy) <= 1.0 or abs(dx + dy) <= 1.0:
                    g[y][x] = "R"
    outline(g, "R", "Q")
    return g


def icon_pause():
    g = grid(16, 15)
    for y in range(2, 13):
        for x in list(range(3, 7)) + list(range(9, 13)):
            edge = y in (2, 12) or x in (3, 6, 9, 12)
            g[y][x] = "V" if edge else ("b" if x in (4, 10) else "B")
    return g


def icon_window():
    return [
        "kkkkkkkkkkkkkkkk",
        "kbbbbbbbbbbbbbbk",
        "kbwwwwwbbbbbrrbk",
        "kbbbbbbbbbbbrrbk",
        "kkkkkkkkkkkkkkkk",
        "kggggGwwwwwwwwwk",
        "kgddgGwGGGGGGwwk",
        "kggggGwwwwwwwwwk",
        "kgddgGwGGGGwwwwk",
        "kggggGGGGGGGGGGk",
        "kgddgGwwwwwwwwwk",
        "kggggGwGGGGGGwwk",
        "kgddgGwwwwwwwwwk",
        "kggggGwGGGGwwwwk",
        "kkkkkkkkkkkkkkkk",
    ]


def icon_print():
    return [
        "...kkkkkkkkk....",
        "...kwwwwwwwk....",
        "...kwwwwwwwk....",
        ".kkkkkkkkkkkkk..",
        "kgggggggggggggk.",
        "kgGGGGGGGGGGnGk.",
        "kGGGGGGGGGGGGGk.",
        "kGGkkkkkkkkkGGk.",
        "kGGkwwwwwwwkGGk.",
        "kkkkwwwwwwwkkkk.",
        "...kwGGGGGwk....",
        "...kwwwwwwwk....",
        "...kwGGGwwwk....",
        "...kwwwwwwwk....",
        "...kkkkkkkkk....",
    ]


def icon_exit():
    door = [
        "kkkkkkkkk",
        "kOoooooOk",
        "kOOOOOOOk",
        "kOoooooOk",
        "kOoooooOk",
        "kOoooooOk",
        "kOOOOOOOk",
        "kOooooyOk",
        "kOOOOOOOk",
        "kOoooooOk",
        "kOoooooOk",
        "kOoooooOk",
        "kOOOOOOOk",
        "kOoooooOk",
        "kkkkkkkkk",
    ]
    arrow = [
        "......N...",
        "......NN..",
        "......NnN.",
        "NNNNNNNnnN",
        "NnnnnnnnnnN",
        "NnnnnnnnnnnN",
        "NnnnnnnnnnN",
        "NNNNNNNnnN",
        "......NnN.",
        "......NN..",
        "......N...",
    ]
    g = stamp(grid(16, 15), door)
    return stamp(g, arrow, 4, 2)


def icon_photo():
    inner = [
        "lllllllllyyl",
        "llllllllyyyy",
        "lllllllllyyl",
        "llllwlllllll",
        "lllGwGllllll",
        "llGGGGGllwll",
        "lGGGGGGGGGGl",
        "nnGGGnnnnnGG",
        "nnnnnnnnnnnn",
        "NnnNnnnnNnnn",
    ]
    g = grid(16, 15)
    for y in range(14):
        for x in range(16):
            g[y][x] = "k" if y in (0, 13) or x in (0, 15) else "w"
    return stamp(g, inner, 2, 2)


def icon_pencil(g):
    """Draws a pencil along the anti-diagonal, eraser at the upper right, point at the lower left."""
    for y in range(15):
        for x in range(16):
            s, t = x + y, x - y
            if not (15 <= s <= 17):
                continue
            if 11 <= t <= 13:
                g[y][x] = "P"
            elif 9 <= t <= 10:
                g[y][x] = "G"
            elif 0 <= t <= 8:
                g[y][x] = "y" if s == 15 else ("Y" if s == 17 else "y")
            elif -2 <= t <= -1:
                g[y][x] = "f"
            elif t == -3 and s == 16:
                g[y][x] = "K"
    outline(g, "PGyYf", "k")
    return g


def icon_page_pencil():
    g = stamp(grid(16, 15), PAGE)
    for y in (5, 7, 9, 11):
        for x in range(3, 10):
            g[y][x] = "G"
    # the pencil (with its outline) goes over the page
    p = icon_pencil(grid(16, 15))
    for y in range(15):
        for x in range(16):
            if p[y][x] != ".":
                g[y][x] = p[y][x]
    return g


def icon_page_edit():
    g = stamp(grid(16, 15), PAGE, 1, 0)
    for y in (3, 5):
        for x in range(4, 10):
            g[y][x] = "G"
    label = [
        "QQQQQQQQQQQQQQQ",
        "QrrrrrrrrrrrrrQ",
        "QrwwwrrrwrwrwrQ",
        "QrwrrrrrwrrwwwQ",
        "QrwwrrwwwrwrwrQ",
        "QrwrrrwrwrwrwrQ",
        "QrwwwrwwwrwrwwQ",
        "QrrrrrrrrrrrrrQ",
        "QQQQQQQQQQQQQQQ",
    ]
    return stamp(g, label, 0, 6)


TOOLBAR = [
    icon_new, icon_open, icon_save, icon_copy, icon_paste, icon_zoom, icon_gear, icon_palette,
    icon_select, icon_screen, icon_play, icon_clapper, icon_tools, icon_cross, icon_pause,
    icon_window, icon_print, icon_exit, icon_photo, icon_page_pencil, icon_page_edit,
]


def grid_image(rows, w, h):
    rows = rows_of(rows) if rows and isinstance(rows[0], list) else rows
    assert len(rows) == h, (len(rows), h)
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    for y, row in enumerate(rows):
        assert len(row) == w, (y, row, len(row))
        for x, ch in enumerate(row):
            if ch != ".":
                im.putpixel((x, y), ICON_COLOURS[ch] + (255,))
    return im


def icon_recording():
    return [
        "................",
        "................",
        "..kkk...kkk.....",
        ".kGgGk.kGgGk....",
        ".kgdgk.kgdgk....",
        ".kGgGk.kGgGk....",
        "..kkkkkkkkkk....",
        ".kggggggggggk.kk",
        ".kgrrgggggGGkkGk",
        ".kgrrggggGGGkGGk",
        ".kgggggGGGGGkGGk",
        ".kggGGGGGGGGkkGk",
        ".kGGGGGGGGGGk.kk",
        "..kkkkkkkkkk....",
        "................",
        "................",
    ]


# ---------------------------------------------------------------------------------------------
# Program icon: a green rice seedling (青禾) growing over a small camera lens.
# Drawn large with smooth shapes, then reduced.
# ---------------------------------------------------------------------------------------------

def bezier(p0, p1, p2, n=24):
    pts = []
    for k in range(n + 1):
        t = k / n
        a, b, c = (1 - t) ** 2, 2 * (1 - t) * t, t * t
        pts.append((a * p0[0] + b * p1[0] + c * p2[0], a * p0[1] + b * p1[1] + c * p2[1]))
    return pts


def leaf(d, base, ctrl, tip, width, fill, vein, scale, vein_w):
    """A leaf whose mid-rib follows a quadratic curve; it swells to `width` in the middle."""
    mid = bezier(base, ctrl, tip, 32)
    left, right = [], []
    for k, (x, y) in enumerate(mid):
        t = k / (len(mid) - 1)
        if k < len(mid) - 1:
            nx_, ny_ = mid[k + 1][0] - x, mid[k + 1][1] - y
        else:
            nx_, ny_ = x - mid[k - 1][0], y - mid[k - 1][1]
        ln = math.hypot(nx_, ny_) or 1.0
        px, py = -ny_ / ln, nx_ / ln
        w = width * math.sin(math.pi * min(1.0, t * 1.05)) ** 0.8 * (1.0 - 0.25 * t)
        left.append((x + px * w, y + py * w))
        right.append((x - px * w, y - py * w))
    d.polygon([(x * scale, y * scale) for x, y in left + right[::-1]], fill=fill)
    if vein:
        d.line([(x * scale, y * scale) for x, y in mid[2:-4]], fill=vein, width=max(1, int(vein_w * scale)))


def draw_program_icon():
    """The 32 x 32 program icon."""
    S = 16  # supersampling
    big = Image.new("RGBA", (32 * S, 32 * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)

    def circ(cx, cy, r, fill):
        d.ellipse([(cx - r) * S, (cy - r) * S, (cx + r) * S, (cy + r) * S], fill=fill)

    def stroke(pts, w, fill):
        d.line([(x * S, y * S) for x, y in pts], fill=fill, width=int(w * S), joint="curve")
        for x, y in (pts[0], pts[-1]):
            circ(x, y, w / 2.0, fill)

    # camera lens
    cx, cy = 16.0, 22.0
    circ(cx, cy, 9.8, (30, 36, 44, 255))
    circ(cx, cy, 8.7, (110, 122, 134, 255))
    circ(cx, cy, 7.5, (24, 30, 38, 255))
    circ(cx, cy, 6.2, (16, 64, 108, 255))
    circ(cx, cy, 4.7, (26, 110, 160, 255))
    circ(cx, cy, 2.9, (10, 38, 70, 255))
    circ(cx - 2.5, cy - 2.5, 1.7, (225, 242, 255, 255))
    circ(cx + 2.7, cy + 2.7, 0.8, (150, 205, 240, 255))
    # seedling: stem, two leaves, and the drooping ear of grain like the first stroke of 禾
    outline_c = (20, 84, 44, 255)
    stem = bezier((16.0, 13.0), (16.8, 8.0), (16.0, 3.2), 20)
    stroke(stem, 2.6, outline_c)
    leaf(d, (15.6, 12.0), (9.0, 11.5), (1.6, 5.2), 3.3, outline_c, None, S, 0)
    leaf(d, (16.4, 10.4), (23.5, 10.0), (30.4, 3.6), 3.3, outline_c, None, S, 0)
    ear = bezier((16.2, 3.6), (13.0, -0.4), (8.4, 2.6), 20)
    stroke(ear, 3.0, (150, 110, 20, 255))
    stroke(stem, 1.4, (44, 150, 70, 255))
    leaf(d, (15.6, 12.0), (9.0, 11.5), (1.6, 5.2), 2.5, (62, 170, 84, 255), (34, 124, 62, 255), S, 0.5)
    leaf(d, (16.4, 10.4), (23.5, 10.0), (30.4, 3.6), 2.5, (120, 204, 92, 255), (58, 150, 64, 255), S, 0.5)
    stroke(ear, 1.8, (236, 196, 58, 255))
    for k in (3, 8, 13, 18):
        x, y = ear[k]
        circ(x, y + 0.3, 1.25, (250, 214, 80, 255))
    return big.resize((32, 32), Image.BOX)


def icon_program_small():
    """The program icon redrawn by hand at 16 x 16."""
    g = grid(16, 16)
    seedling = [
        "....YYyyN.......",
        "...Yy...N.......",
        "...Y....N....hhh",
        "nnn.....N..hhhh.",
        ".nnnn...Nhhhhn..",
        "..Nnnnn.Nhhn....",
        "....NNnnN.......",
    ]
    lens = [
        "...kkkk...",
        ".kkddddkk.",
        ".kdkkkkdk.",
        "kdkwcbbkdk",
        "kdkcbVbkdk",
        "kdkbVVbkdk",
        "kdkbbbckdk",
        ".kdkkkkdk.",
        ".kkddddkk.",
        "...kkkk...",
    ]
    stamp(g, lens, 3, 6)
    stamp(g, seedling, 0, 0)
    return g


# ---------------------------------------------------------------------------------------------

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


def main():
    for sub in ("view", "toolbar", "icons"):
        os.makedirs(os.path.join(RES, sub), exist_ok=True)

    for i, fn in enumerate(TOOLBAR):
        grid_image(fn(), 16, 15).save(os.path.join(RES, "toolbar", "%02d.png" % i))
    grid_image(icon_recording(), 16, 16).save(os.path.join(RES, "icons", "recording.png"))
    draw_program_icon().save(os.path.join(RES, "icons", "qinghe.png"))
    grid_image(icon_program_small(), 16, 16).save(os.path.join(RES, "icons", "qinghe-16.png"))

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
