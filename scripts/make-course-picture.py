#!/usr/bin/env python3
"""Draws the About box picture of the sample course and saves it as course/Resource.dat.

The picture is 333 x 399 pixels: a monitor with lines of program code at the top left,
an open book below it, and circuit traces along the bottom, over a gradient that stays
light in the top right corner, where the About box puts its memo and the credits.
It is drawn with plain Python at three times the size, reduced with a box filter, and
compressed by cjpeg (libjpeg-turbo-progs) as a baseline colour JPEG.

    scripts/make-course-picture.py [output]     (default: course/Resource.dat)
"""

import math
import os
import subprocess
import sys

WIDTH, HEIGHT = 333, 399
SS = 3  # supersampling factor
W, H = WIDTH * SS, HEIGHT * SS


class Canvas:
    """An RGB float canvas at the supersampled size; shapes are filled span by span."""

    def __init__(self):
        self.px = [[0.0, 0.0, 0.0] for _ in range(W * H)]

    def span(self, y, x0, x1, colour, alpha=1.0):
        """Blends colour over pixels x0 <= x < x1 of row y (supersampled units)."""
        if y < 0 or y >= H:
            return
        a = max(0, int(math.ceil(x0 - 0.5)))
        b = min(W, int(math.ceil(x1 - 0.5)))
        row = y * W
        r, g, bl = colour
        for i in range(row + a, row + b):
            p = self.px[i]
            p[0] += (r - p[0]) * alpha
            p[1] += (g - p[1]) * alpha
            p[2] += (bl - p[2]) * alpha

    def polygon(self, pts, colour, alpha=1.0):
        """Fills a polygon given in picture coordinates (even-odd rule)."""
        pts = [(x * SS, y * SS) for x, y in pts]
        ys = [p[1] for p in pts]
        for y in range(max(0, int(min(ys))), min(H, int(max(ys)) + 1)):
            cy = y + 0.5
            xs = []
            for (xa, ya), (xb, yb) in zip(pts, pts[1:] + pts[:1]):
                if (ya <= cy < yb) or (yb <= cy < ya):
                    xs.append(xa + (cy - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for x0, x1 in zip(xs[0::2], xs[1::2]):
                self.span(y, x0, x1, colour, alpha)

    def circle(self, cx, cy, r, colour, alpha=1.0, inner=0.0):
        """Fills a disc, or a ring when inner > 0 (picture coordinates)."""
        cx, cy, r, inner = cx * SS, cy * SS, r * SS, inner * SS
        for y in range(max(0, int(cy - r)), min(H, int(cy + r) + 1)):
            dy = y + 0.5 - cy
            if abs(dy) >= r:
                continue
            half = math.sqrt(r * r - dy * dy)
            if abs(dy) < inner:
                hole = math.sqrt(inner * inner - dy * dy)
                self.span(y, cx - half, cx - hole, colour, alpha)
                self.span(y, cx + hole, cx + half, colour, alpha)
            else:
                self.span(y, cx - half, cx + half, colour, alpha)

    def round_rect(self, x0, y0, x1, y1, r, colour, alpha=1.0):
        x0, y0, x1, y1, r = x0 * SS, y0 * SS, x1 * SS, y1 * SS, r * SS
        for y in range(max(0, int(y0)), min(H, int(y1) + 1)):
            cy = y + 0.5
            if cy < y0 or cy >= y1:
                continue
            d = 0.0
            if cy < y0 + r:
                d = y0 + r - cy
            elif cy > y1 - r:
                d = cy - (y1 - r)
            inset = r - math.sqrt(max(0.0, r * r - d * d)) if d else 0.0
            self.span(y, x0 + inset, x1 - inset, colour, alpha)

    def line(self, pts, width, colour, alpha=1.0):
        """A polyline of the given width with round joins and ends."""
        for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
            dx, dy = xb - xa, yb - ya
            n = math.hypot(dx, dy) or 1.0
            ox, oy = -dy / n * width / 2, dx / n * width / 2
            self.polygon(
                [(xa + ox, ya + oy), (xb + ox, yb + oy), (xb - ox, yb - oy), (xa - ox, ya - oy)],
                colour,
                alpha,
            )
        for x, y in pts:
            self.circle(x, y, width / 2, colour, alpha)

    def reduced(self):
        """The picture at its final size, as PPM bytes."""
        out = bytearray()
        n = SS * SS
        for y in range(HEIGHT):
            for x in range(WIDTH):
                r = g = b = 0.0
                for sy in range(SS):
                    base = (y * SS + sy) * W + x * SS
                    for sx in range(SS):
                        p = self.px[base + sx]
                        r += p[0]
                        g += p[1]
                        b += p[2]
                out += bytes(max(0, min(255, int(v / n + 0.5))) for v in (r, g, b))
        return b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + bytes(out)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def smoothstep(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def background(c):
    top, middle, bottom = (242, 245, 250), (204, 218, 236), (20, 42, 88)
    for y in range(H):
        v = (y + 0.5) / SS
        colour = mix(top, middle, smoothstep(0, 190, v))
        colour = mix(colour, bottom, smoothstep(170, 390, v))
        row = y * W
        for x in range(W):
            u = (x + 0.5) / SS
            # a soft light from the top right keeps the credits' corner calm
            glow = max(0.0, 1 - math.hypot(u - 300, v - 40) / 260) * 0.35
            c.px[row + x] = list(mix(colour, (255, 255, 255), glow * (1 - smoothstep(150, 260, v))))


def monitor(c):
    c.round_rect(16, 28, 152, 134, 9, (14, 24, 48), 0.18)  # shadow
    c.round_rect(14, 24, 150, 130, 9, (60, 72, 102))
    c.round_rect(15, 25, 149, 40, 8, (86, 98, 130), 0.5)
    c.round_rect(22, 32, 142, 118, 3, (16, 28, 58))
    for y in range(32, 118):  # a faint glow on the screen
        c.polygon([(22, y), (142, y), (142, y + 1), (22, y + 1)], (40, 70, 130), 0.25 * (y - 32) / 86)
    # lines of code: (indent, length, colour) per row, as an editor colours them
    keyword, name, literal, comment = (232, 160, 72), (150, 200, 245), (130, 220, 160), (120, 134, 160)
    rows = [
        [(0, 22, keyword), (26, 40, name)],
        [(0, 8, name)],
        [(10, 18, keyword), (32, 14, name), (50, 24, literal)],
        [(10, 30, name), (44, 12, literal)],
        [(20, 16, keyword), (40, 36, name)],
        [(20, 46, name), (70, 16, comment)],
        [(10, 34, name)],
        [(0, 8, name)],
    ]
    for i, row in enumerate(rows):
        y = 41 + i * 9.5
        for indent, length, colour in row:
            c.round_rect(30 + indent, y, 30 + indent + length, y + 4, 2, colour)
    c.round_rect(30 + 34, 41 + 6 * 9.5 - 1, 30 + 36, 41 + 6 * 9.5 + 5, 0.5, (240, 240, 240))  # caret
    c.polygon([(70, 130), (94, 130), (100, 146), (64, 146)], (52, 62, 90))
    c.round_rect(48, 145, 116, 152, 3, (60, 72, 102))


def page_point(top, bottom, u, v):
    """A point of a page: u runs along its top and bottom edges, v from top to bottom."""
    def along(curve, u):
        (x0, y0), (xm, ym), (x1, y1) = curve
        return (
            (1 - u) ** 2 * x0 + 2 * (1 - u) * u * xm + u * u * x1,
            (1 - u) ** 2 * y0 + 2 * (1 - u) * u * ym + u * u * y1,
        )

    (xt, yt), (xb, yb) = along(top, u), along(bottom, u)
    return (xt + (xb - xt) * v, yt + (yb - yt) * v)


def book(c):
    spine = 166
    # each page as quadratic top and bottom edges, from the outer edge to the spine
    left_top = ((40, 222), (100, 204), (spine, 224))
    left_bottom = ((34, 338), (100, 326), (spine, 346))
    mirror = lambda curve: tuple((2 * spine - x, y) for x, y in curve)
    pages = [(left_top, left_bottom), (mirror(left_top), mirror(left_bottom))]

    def outline(top, bottom, grow=0.0, drop=0.0):
        steps = [i / 16 for i in range(17)]
        upper = [page_point(top, bottom, u, 0) for u in steps]
        lower = [page_point(top, bottom, u, 1) for u in reversed(steps)]
        pts = upper + lower
        cx = sum(p[0] for p in pts) / len(pts)
        return [(x + (x - cx) * grow, y + drop) for x, y in pts]

    # shadow and cover behind the pages
    for top, bottom in pages:
        c.polygon(outline(top, bottom, 0.08, 14), (8, 18, 40), 0.35)
        c.polygon(outline(top, bottom, 0.06, 7), (132, 34, 46))
    # the edges of the pages below, then the pages themselves
    for k in range(4, 0, -1):
        for top, bottom in pages:
            c.polygon(outline(top, bottom, 0.0, k * 1.4), mix((250, 246, 234), (150, 140, 128), k / 5))
    for top, bottom in pages:
        c.polygon(outline(top, bottom), (251, 248, 238))
    # a shade along the spine
    for top, bottom in pages:
        for i in range(10):
            u = 0.88 + i * 0.012
            c.polygon(
                [page_point(top, bottom, u, 0), page_point(top, bottom, u + 0.012, 0),
                 page_point(top, bottom, u + 0.012, 1), page_point(top, bottom, u, 1)],
                (120, 110, 96),
                0.02 + i * 0.02,
            )
    c.line([(spine, 224), (spine, 346)], 1.2, (120, 108, 92), 0.8)
    # lines of text: a heading, then paragraphs with short last lines
    ink, heading = (92, 104, 130), (40, 60, 120)
    lengths = [0.55, 0, 0.9, 0.9, 0.9, 0.62, 0, 0.9, 0.9, 0.78, 0, 0.9, 0.9, 0.9, 0.45]
    for side, (top, bottom) in enumerate(pages):
        for i, length in enumerate(lengths):
            if not length or (side == 1 and i in (7, 8, 9)):
                continue
            v = 0.09 + i * 0.058
            us = [0.1 + k * (length - 0.06) / 8 for k in range(9)]
            if side == 1:  # the right page's lines start at the spine
                us = [1.02 - u for u in us]
            pts = [page_point(top, bottom, u, v) for u in us]
            c.line(pts, 2.0 if i == 0 else 1.4, heading if i == 0 else ink, 0.85)
    # a small diagram on the right page, in place of three lines: boxes joined by arrows
    top, bottom = pages[1]
    boxes = [(0.76, 0.554), (0.52, 0.554), (0.28, 0.554)]
    for n, (u, v) in enumerate(boxes):
        x, y = page_point(top, bottom, u, v)
        c.round_rect(x - 11, y - 6, x + 11, y + 6, 2, (40, 110, 150), 0.9)
        if n:
            xp, yp = page_point(top, bottom, boxes[n - 1][0], v)
            c.line([(xp + 11, yp), (x - 13, y)], 1.4, (40, 110, 150), 0.9)
            c.polygon([(x - 11, y), (x - 16, y - 3), (x - 16, y + 3)], (40, 110, 150), 0.9)


def circuit(c):
    trace = (126, 206, 236)
    paths = [
        [(82, 152), (82, 178), (60, 200), (20, 200)],
        [(100, 152), (100, 170), (126, 196), (126, 208)],
        [(0, 366), (36, 366), (54, 384), (120, 384), (134, 398)],
        [(333, 362), (300, 362), (282, 380), (212, 380), (198, 394), (150, 394)],
        [(20, 398), (20, 380), (6, 366)],
        [(250, 399), (262, 387), (318, 387)],
        [(333, 300), (318, 300), (306, 312), (306, 340)],
    ]
    for path in paths:
        c.line(path, 2.2, trace, 0.55)
    pads = [(20, 200), (126, 208), (150, 394), (318, 387), (306, 340), (6, 366)]
    for x, y in pads:
        c.circle(x, y, 4.2, trace, 0.8, inner=2.0)
    for x, y in [(120, 384), (212, 380), (36, 366), (300, 362)]:
        c.circle(x, y, 2.4, trace, 0.8)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "course", "Resource.dat")
    c = Canvas()
    background(c)
    circuit(c)
    monitor(c)
    book(c)
    ppm = c.reduced()
    jpeg = subprocess.run(
        ["cjpeg", "-quality", "90", "-baseline"], input=ppm, stdout=subprocess.PIPE, check=True
    ).stdout
    with open(target, "wb") as f:
        f.write(jpeg)
    print("%s: %d x %d, %d bytes" % (os.path.normpath(target), WIDTH, HEIGHT, len(jpeg)))


if __name__ == "__main__":
    main()
