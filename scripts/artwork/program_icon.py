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


def leaf_outline(base, ctrl, tip, width):
    """A leaf whose mid-rib follows a quadratic curve; it swells to `width` in the middle. Its
    outline and its mid-rib, in icon units."""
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
    return left + right[::-1], mid[2:-4]


def program_icon_shapes():
    """The program icon as shapes on a 32 x 32 field, drawn in order:
    ("circle", cx, cy, r, rgba), ("stroke", points, width, rgba) with round ends,
    ("polygon", points, rgba) and ("line", points, width, rgba)."""
    shapes = []

    def circ(cx, cy, r, fill):
        shapes.append(("circle", cx, cy, r, fill))

    def stroke(pts, w, fill):
        shapes.append(("stroke", pts, w, fill))

    def leaf(base, ctrl, tip, width, fill, vein=None, vein_w=0):
        outline, rib = leaf_outline(base, ctrl, tip, width)
        shapes.append(("polygon", outline, fill))
        if vein:
            shapes.append(("line", rib, vein_w, vein))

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
    leaf((15.6, 12.0), (9.0, 11.5), (1.6, 5.2), 3.3, outline_c)
    leaf((16.4, 10.4), (23.5, 10.0), (30.4, 3.6), 3.3, outline_c)
    ear = bezier((16.2, 3.6), (13.0, -0.4), (8.4, 2.6), 20)
    stroke(ear, 3.0, (150, 110, 20, 255))
    stroke(stem, 1.4, (44, 150, 70, 255))
    leaf((15.6, 12.0), (9.0, 11.5), (1.6, 5.2), 2.5, (62, 170, 84, 255), (34, 124, 62, 255), 0.5)
    leaf((16.4, 10.4), (23.5, 10.0), (30.4, 3.6), 2.5, (120, 204, 92, 255), (58, 150, 64, 255), 0.5)
    stroke(ear, 1.8, (236, 196, 58, 255))
    for k in (3, 8, 13, 18):
        x, y = ear[k]
        circ(x, y + 0.3, 1.25, (250, 214, 80, 255))
    return shapes


def draw_program_icon(size=32):
    """The program icon at size x size pixels: the shapes drawn large, then reduced."""
    S = 16 * 32 // size if size <= 32 else 4  # supersampling, the same field of 512 and up
    scale = S * size / 32.0
    big = Image.new("RGBA", (size * S, size * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)

    def circ(cx, cy, r, fill):
        d.ellipse([(cx - r) * scale, (cy - r) * scale, (cx + r) * scale, (cy + r) * scale], fill=fill)

    for shape in program_icon_shapes():
        kind = shape[0]
        if kind == "circle":
            circ(*shape[1:])
        elif kind == "stroke":
            _, pts, w, fill = shape
            d.line([(x * scale, y * scale) for x, y in pts], fill=fill, width=int(w * scale),
                   joint="curve")
            for x, y in (pts[0], pts[-1]):
                circ(x, y, w / 2.0, fill)
        elif kind == "polygon":
            d.polygon([(x * scale, y * scale) for x, y in shape[1]], fill=shape[2])
        else:
            _, pts, w, fill = shape
            d.line([(x * scale, y * scale) for x, y in pts], fill=fill, width=max(1, int(w * scale)))
    return big.resize((size, size), Image.BOX)


def program_icon_svg():
    """The program icon as a scalable SVG document, from the same shapes."""
    def colour(rgba):
        return "#%02x%02x%02x" % rgba[:3]

    def points(pts):
        return " ".join("%.3f,%.3f" % p for p in pts)

    body = []
    for shape in program_icon_shapes():
        kind = shape[0]
        if kind == "circle":
            _, cx, cy, r, fill = shape
            body.append('<circle cx="%.3f" cy="%.3f" r="%.3f" fill="%s"/>' % (cx, cy, r, colour(fill)))
        elif kind == "polygon":
            body.append('<polygon points="%s" fill="%s"/>' % (points(shape[1]), colour(shape[2])))
        else:
            _, pts, w, fill = shape
            cap = "round" if kind == "stroke" else "butt"
            body.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="%.3f" '
                        'stroke-linecap="%s" stroke-linejoin="round"/>' % (points(pts), colour(fill), w, cap))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32">\n'
            '<title>青禾影匠</title>\n' + "\n".join(body) + "\n</svg>\n")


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
