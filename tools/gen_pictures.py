#!/usr/bin/env python3
"""Draws the pictures the program reads from its working folder and writes
them into app/resources/:

  elliptic_m5_p4_360e_a.png  the main window's background (536 x 328): the
                             real curve y^2 = x^3 - 5x + 4 with the chord
                             construction of P + Q
  quilmk_icon.png            the window icon (32 x 32)
  quilmk_icon.xpm            the same icon as XPM
  unterschrift.png           the signing dialog's picture: a pen signature

Only the standard library is used (zlib for PNG). The output is fully
determined by this file:   python3 tools/gen_pictures.py [out_dir]
"""
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------- PNG / XPM


def write_png(path, width, height, pixels, alpha):
    """pixels: list of rows, each a list of (r, g, b[, a]) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for p in row:
            raw.extend(p[:4] if alpha else p[:3])

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    colour_type = 6 if alpha else 2
    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + \
        chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def write_xpm(path, name, width, height, pixels):
    """RGBA pixels; alpha below 128 becomes transparent. Colours are reduced
    to 4 bits per channel so that two characters per pixel suffice."""
    chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    palette = {}
    rows = []
    for row in pixels:
        line = []
        for (r, g, b, a) in row:
            key = None if a < 128 else (r >> 4, g >> 4, b >> 4)
            if key not in palette:
                n = len(palette)
                palette[key] = chars[n // len(chars)] + chars[n % len(chars)]
            line.append(palette[key])
        rows.append("".join(line))
    out = ["/* XPM */", "static const char *%s[] = {" % name,
           '"%d %d %d 2",' % (width, height, len(palette))]
    for key, code in palette.items():
        if key is None:
            out.append('"%s c None",' % code)
        else:
            out.append('"%s c #%02x%02x%02x",' % (code, key[0] * 17, key[1] * 17, key[2] * 17))
    for i, r in enumerate(rows):
        out.append('"%s"%s' % (r, "," if i + 1 < len(rows) else ""))
    out.append("};")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


# ---------------------------------------------------------------- drawing


class canvas:
    def __init__(self, width, height, colour):
        self.w, self.h = width, height
        self.px = [[list(colour) for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, colour, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        cover = min(cover, 1.0)
        p = self.px[y][x]
        for i in range(len(colour)):
            p[i] = int(round(p[i] + (colour[i] - p[i]) * cover))

    def disc(self, cx, cy, radius, colour, strength=1.0):
        """An anti-aliased filled disc."""
        for y in range(int(cy - radius - 1), int(cy + radius + 2)):
            for x in range(int(cx - radius - 1), int(cx + radius + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                self.blend(x, y, colour, (radius + 0.5 - d) * strength)

    def stroke(self, points, width, colour):
        """A polyline drawn with the coverage of the nearest segment."""
        r = width / 2.0
        cover = {}
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            lo_x, hi_x = int(min(x0, x1) - r - 1), int(max(x0, x1) + r + 2)
            lo_y, hi_y = int(min(y0, y1) - r - 1), int(max(y0, y1) + r + 2)
            dx, dy = x1 - x0, y1 - y0
            ll = dx * dx + dy * dy
            for y in range(lo_y, hi_y):
                for x in range(lo_x, hi_x):
                    px, py = x + 0.5, y + 0.5
                    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / ll))
                    d = math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))
                    c = r + 0.5 - d
                    if c > cover.get((x, y), 0.0):
                        cover[(x, y)] = c
        for (x, y), c in cover.items():
            self.blend(x, y, colour, c)

    def dashed(self, points, width, colour, dash, gap):
        run, on, seg = 0.0, True, [points[0]]
        for a, b in zip(points, points[1:]):
            length = math.hypot(b[0] - a[0], b[1] - a[1])
            pos = 0.0
            while pos < length:
                limit = dash if on else gap
                step = min(limit - run, length - pos)
                pos += step
                run += step
                t = pos / length
                p = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
                if on:
                    seg.append(p)
                if run >= limit:
                    if on and len(seg) > 1:
                        self.stroke(seg, width, colour)
                    on, run, seg = not on, 0.0, [p]
        if on and len(seg) > 1:
            self.stroke(seg, width, colour)

    def rows(self):
        return [[tuple(p) for p in row] for row in self.px]


def curve_cover(c, to_plot, a, b, width, colour):
    """Draws y^2 = x^3 + a x + b by its distance field: |g| / |grad g| in
    pixels, g(x, y) = y^2 - x^3 - a x - b."""
    sx, sy = to_plot["sx"], to_plot["sy"]
    for j in range(c.h):
        y = to_plot["y_top"] - (j + 0.5) / sy
        for i in range(c.w):
            x = to_plot["x_left"] + (i + 0.5) / sx
            g = y * y - (x * x * x + a * x + b)
            gx = -(3 * x * x + a) / sx  # derivative per pixel step
            gy = 2 * y / sy
            n = math.hypot(gx, gy)
            d = abs(g) / n if n > 1e-12 else abs(g) * 1e6
            c.blend(i, j, colour, width / 2.0 + 0.5 - d)


# ---------------------------------------------------------------- pictures


LAVENDER = (209, 187, 245)  # the main window's colour


def background(path):
    w, h = 536, 328
    a, b = -5.0, 4.0
    view = {"x_left": -3.6, "x_right": 3.9, "y_top": 5.6, "y_bottom": -5.6}
    view["sx"] = w / (view["x_right"] - view["x_left"])
    view["sy"] = h / (view["y_top"] - view["y_bottom"])

    def px(x, y):
        return ((x - view["x_left"]) * view["sx"], (view["y_top"] - y) * view["sy"])

    c = canvas(w, h, LAVENDER)
    # A soft vertical shade.
    for j in range(h):
        t = j / (h - 1)
        for i in range(w):
            c.px[j][i] = [int(LAVENDER[k] + (240 - LAVENDER[k]) * 0.35 * (1 - t)) for k in range(3)]
    grid = (196, 176, 236)
    for gx in range(-3, 4):
        c.stroke([px(gx, view["y_bottom"]), px(gx, view["y_top"])], 1.0, grid)
    for gy in range(-5, 6):
        c.stroke([px(view["x_left"], gy), px(view["x_right"], gy)], 1.0, grid)
    axis = (150, 126, 200)
    c.stroke([px(view["x_left"], 0), px(view["x_right"], 0)], 1.4, axis)
    c.stroke([px(0, view["y_bottom"]), px(0, view["y_top"])], 1.4, axis)
    for t in range(-3, 4):
        x, y = px(t, 0)
        c.stroke([(x, y - 4), (x, y + 4)], 1.2, axis)
    for t in range(-5, 6):
        x, y = px(0, t)
        c.stroke([(x - 4, y), (x + 4, y)], 1.2, axis)

    curve_cover(c, view, a, b, 2.6, (72, 28, 142))

    # P + Q by chord and reflection.
    def f(x):
        return x ** 3 + a * x + b
    p = (-2.0, math.sqrt(f(-2.0)))
    q = (0.0, math.sqrt(f(0.0)))
    m = (q[1] - p[1]) / (q[0] - p[0])
    x3 = m * m - p[0] - q[0]
    r = (x3, m * (x3 - p[0]) + p[1])
    s = (x3, -r[1])
    chord = (196, 52, 118)
    x0, x1 = -3.4, x3 + 0.9
    c.stroke([px(x0, p[1] + m * (x0 - p[0])), px(x1, p[1] + m * (x1 - p[0]))], 1.6, chord)
    c.dashed([px(r[0], r[1] + 0.6), px(s[0], s[1] - 0.6)], 1.4, chord, 6, 5)
    for pt, col in ((p, (40, 90, 190)), (q, (40, 90, 190)), (r, chord), (s, (20, 140, 90))):
        x, y = px(*pt)
        c.disc(x, y, 5.0, (255, 255, 255))
        c.disc(x, y, 3.6, col)
    write_png(path, w, h, c.rows(), False)


def icon_pixels(size):
    c = canvas(size, size, (0, 0, 0, 0))
    # Rounded square in the window's colour family; its edge is soft in
    # alpha only, so no dark fringe shows on light panels.
    rad = size * 0.22
    for j in range(size):
        for i in range(size):
            x, y = i + 0.5, j + 0.5
            qx = max(rad - x, 0, x - (size - rad))
            qy = max(rad - y, 0, y - (size - rad))
            d = math.hypot(qx, qy) - rad
            t = j / (size - 1)
            cover = max(0.0, min(1.0, 0.5 - d))
            c.px[j][i] = [int(110 - 40 * t), int(60 - 25 * t), int(190 - 30 * t),
                          int(round(255 * cover))]
    view = {"x_left": -3.0, "x_right": 3.6, "y_top": 4.8, "y_bottom": -4.8}
    view["sx"] = size / (view["x_right"] - view["x_left"])
    view["sy"] = size / (view["y_top"] - view["y_bottom"])
    curve_cover(c, view, -5.0, 4.0, 1.7 * size / 32, (250, 246, 255))
    return c.rows()


def icons(png_path, xpm_path):
    size = 32
    rows = icon_pixels(size)
    write_png(png_path, size, size, rows, True)
    write_xpm(xpm_path, "quilmk_icon", size, size, rows)


def catmull_rom(points, steps):
    out = []
    pts = [points[0]] + points + [points[-1]]
    for k in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[k - 1], pts[k], pts[k + 1], pts[k + 2]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[i]) + (-p0[i] + p2[i]) * t +
                                    (2 * p0[i] - 5 * p1[i] + 4 * p2[i] - p3[i]) * t2 +
                                    (-p0[i] + 3 * p1[i] - 3 * p2[i] + p3[i]) * t3)
                             for i in range(2)))
    out.append(points[-1])
    return out


def signature(path):
    w, h = 168, 64
    paper = (252, 250, 243)
    c = canvas(w, h, paper)
    ink = (28, 46, 128)
    # A capital with a loop, a run of small letters, a rising tail.
    name = [(12, 46), (16, 30), (24, 12), (34, 8), (38, 18), (30, 34), (20, 40), (16, 34),
            (26, 30), (40, 34), (46, 42), (50, 30), (53, 41), (58, 28), (62, 42), (66, 20),
            (68, 12), (66, 22), (70, 42), (76, 30), (80, 41), (86, 29), (90, 40), (94, 16),
            (96, 10), (95, 24), (98, 40), (106, 34), (112, 28), (116, 38), (124, 36),
            (134, 30), (146, 22), (156, 14)]
    c.stroke(catmull_rom(name, 14), 1.7, ink)
    under = catmull_rom([(20, 54), (60, 50), (104, 52), (150, 47)], 30)
    c.stroke(under, 1.4, ink)
    c.disc(100, 12, 1.4, ink)
    write_png(path, w, h, c.rows(), False)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "app", "resources")
    os.makedirs(out, exist_ok=True)
    background(os.path.join(out, "elliptic_m5_p4_360e_a.png"))
    icons(os.path.join(out, "quilmk_icon.png"), os.path.join(out, "quilmk_icon.xpm"))
    signature(os.path.join(out, "unterschrift.png"))


if __name__ == "__main__":
    main()
