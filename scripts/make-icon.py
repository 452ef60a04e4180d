#!/usr/bin/env python3
"""Draws labdesk's icon: an open course book with a laboratory flask in front of it.

The picture is a list of filled shapes on a 32 x 32 grid, in the 16 colours of the
standard VGA palette. desktop/icons/labdesk-32.png is that grid sampled at pixel
centres: the program's own 32 x 32, 16-colour window icon. The 16, 24, 48, 64, 128 and
256 pixel renderings (the sizes of the hicolor theme's menus, panels and launchers)
sample the same shapes 4 x 4 times a pixel (smooth edges, same colours), and labdesk.svg
is the same shapes as vector paths.

Usage: scripts/make-icon.py [output folder]   (default: desktop/icons)
"""
import os
import struct
import sys
import zlib

PALETTE = {
    "black": (0x00, 0x00, 0x00), "navy": (0x00, 0x00, 0x80), "green": (0x00, 0x80, 0x00),
    "teal": (0x00, 0x80, 0x80), "maroon": (0x80, 0x00, 0x00), "purple": (0x80, 0x00, 0x80),
    "olive": (0x80, 0x80, 0x00), "silver": (0xC0, 0xC0, 0xC0), "gray": (0x80, 0x80, 0x80),
    "blue": (0x00, 0x00, 0xFF), "lime": (0x00, 0xFF, 0x00), "aqua": (0x00, 0xFF, 0xFF),
    "red": (0xFF, 0x00, 0x00), "fuchsia": (0xFF, 0x00, 0xFF), "yellow": (0xFF, 0xFF, 0x00),
    "white": (0xFF, 0xFF, 0xFF),
}


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def flask(inset):
    """The flask's outline (neck and conical body), moved inwards by inset."""
    i = inset
    return [(21 + i, 11 + i), (25 - i, 11 + i), (25 - i, 17), (30 - i * 1.4, 30 - i),
            (16 + i * 1.4, 30 - i), (21 + i, 17)]


def liquid():
    # The body's inside below the liquid's surface at y = 23.
    left = lambda y: 16 + 1.4 + (30 - 1 - y) * (21 + 1 - 16 - 1.4) / (30 - 1 - 17)
    right = lambda y: 30 - 1.4 - (30 - 1 - y) * (30 - 1.4 - 25 + 1) / (30 - 1 - 17)
    return [(left(23), 23), (right(23), 23), (right(29), 29), (left(29), 29)]


SHAPES = [
    ("navy", rect(1, 5, 31, 28)),        # the cover
    ("white", rect(3, 6, 15, 26)),       # left page
    ("white", rect(17, 6, 29, 26)),      # right page
    ("gray", rect(15, 6, 17, 27)),       # the spine between them
] + [("gray", rect(5, 9 + 3 * k, 13, 10 + 3 * k)) for k in range(5)] + [
    ("gray", rect(19, 9, 27, 10)),       # the right page's first line, above the flask
    ("black", flask(0)),                 # the flask: outline,
    ("aqua", flask(1)),                  # glass,
    ("lime", liquid()),                  # liquid,
    ("green", rect(18, 28, 28, 29)),     # its darker bottom,
    ("white", rect(22, 25, 23, 26)),     # bubbles
    ("white", rect(25, 21, 26, 22)),
    ("black", rect(20, 10, 26, 12)),     # and the rim of its neck
    ("red", rect(3, 2, 9, 5)),           # a red bookmark ribbon over the cover's top
    ("maroon", rect(3, 4, 9, 5)),
]


def inside(poly, x, y):
    hit = False
    n = len(poly)
    for k in range(n):
        (x0, y0), (x1, y1) = poly[k], poly[(k + 1) % n]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def colour_at(x, y):
    found = None
    for name, poly in SHAPES:
        if inside(poly, x, y):
            found = name
    return found


def render(size, samples):
    scale = 32.0 / size
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    name = colour_at((px + (sx + 0.5) / samples) * scale,
                                     (py + (sy + 0.5) / samples) * scale)
                    if name:
                        cr, cg, cb = PALETTE[name]
                        r, g, b, a = r + cr, g + cg, b + cb, a + 1
            n = samples * samples
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // n))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(path, size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def svg(path):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
             'viewBox="0 0 32 32">']
    for name, poly in SHAPES:
        points = " ".join(f"{x:g},{y:g}" for x, y in poly)
        parts.append(f'  <polygon fill="#{"%02x%02x%02x" % PALETTE[name]}" points="{points}"/>')
    parts.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "desktop", "icons")
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "labdesk-32.png"), 32, render(32, 1))
    for size in (16, 24, 48, 64, 128, 256):
        png(os.path.join(out, f"labdesk-{size}.png"), size, render(size, 4))
    svg(os.path.join(out, "labdesk.svg"))


if __name__ == "__main__":
    main()
