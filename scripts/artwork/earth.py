"""The Earth, for the view's animated picture. Continents (continents.py) are drawn into an
equirectangular map, roughened with fractal noise and projected onto a lit sphere; a yellow
halo pulses around it."""

import math
import random

from PIL import Image, ImageDraw, ImageFilter, ImageOps

from artwork.continents import (AFRICA, ANTARCTICA, BLACK_SEA, CASPIAN, DRY_LANDS, EURASIA, FORESTS,
                                GREENLAND, HUDSON_BAY, ICE_SHEETS, ISLANDS, MADAGASCAR,
                                NORTH_AMERICA, SOUTH_AMERICA)
from artwork.gif_writer import write_gif


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def smoothstep(a, b, v):
    t = clamp01((v - a) / (b - a))
    return t * t * (3.0 - 2.0 * t)


def lerp3(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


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
