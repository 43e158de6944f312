"""Pixel icons drawn as grids of characters; the letters name colours in ICON_COLOURS."""

from PIL import Image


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
