"""The program icon: a green rice seedling (青禾) growing over a small camera lens. Drawn large
with smooth shapes, then reduced; the 16 x 16 one is drawn by hand as a pixel grid."""

import math

from PIL import Image, ImageDraw

from artwork.pixel_grid import grid, stamp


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
