"""The toolbar's image list (16 x 15) and the recording indicator (16 x 16), as pixel grids."""

import math

from artwork.pixel_grid import grid, outline, stamp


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
