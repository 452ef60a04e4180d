#!/usr/bin/env python3
"""Writes the small metafile and bitmap fixtures of the picture tests and the fuzzer's seeds.

Each picture is laid out so that a test can sample a few pixels of it and know the colour
there. Run it from anywhere; it writes beside itself and into ../rtf/.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def colorref(r, g, b):
    return r | g << 8 | b << 16


# --- WMF ------------------------------------------------------------------------------

def wmf_record(function, *words, data=b""):
    body = b"".join(struct.pack("<h" if w < 0 else "<H", w) for w in words) + data
    if len(body) % 2:
        body += b"\0"
    return struct.pack("<IH", 3 + len(body) // 2, function) + body


def wmf(records, objects, placeable=None):
    body = b"".join(records) + wmf_record(0x0000)
    size_words = (18 + len(body)) // 2
    largest = max(struct.unpack_from("<I", r)[0] for r in records + [wmf_record(0)])
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, size_words, objects, largest, 0)
    out = header + body
    if placeable:
        left, top, right, bottom, inch = placeable
        fields = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, left, top, right, bottom, inch, 0)
        checksum = 0
        for (w,) in struct.iter_unpack("<H", fields):
            checksum ^= w
        out = fields + struct.pack("<H", checksum) + out
    return out


def wmf_color_words(c):
    return (c & 0xFFFF, c >> 16)


def dib_24(width, height, rows_top_down):
    """A packed 24-bit DIB, bottom-up as usual; rows_top_down[y][x] = (r, g, b)."""
    stride = (width * 3 + 3) & ~3
    bits = b""
    for row in reversed(rows_top_down):
        line = b"".join(struct.pack("<BBB", b, g, r) for (r, g, b) in row)
        bits += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 3780, 3780, 0, 0)
    return header + bits


RED, GREEN, BLUE, YELLOW = (255, 0, 0), (0, 160, 0), (0, 0, 255), (255, 255, 0)
QUADRANTS = [[RED, GREEN], [BLUE, YELLOW]]


def shapes_wmf():
    # What Word writes for \wmetafile8: no placeable header, the window set by the records.
    # A 200 x 100 window: a red rectangle on the left half, a blue ellipse on the right,
    # a black line along the bottom, one word of text.
    return wmf([
        wmf_record(0x0103, 8),                      # SETMAPMODE anisotropic
        wmf_record(0x020B, 0, 0),                   # SETWINDOWORG
        wmf_record(0x020C, 100, 200),               # SETWINDOWEXT y, x
        wmf_record(0x02FC, 0, *wmf_color_words(colorref(*RED)), 0),   # brush 0
        wmf_record(0x02FA, 5, 0, 0, 0, 0),          # pen 1: null
        wmf_record(0x012D, 0),
        wmf_record(0x012D, 1),
        wmf_record(0x041B, 100, 100, 0, 0),         # RECTANGLE b, r, t, l
        wmf_record(0x02FC, 0, *wmf_color_words(colorref(*BLUE)), 0),  # brush 2
        wmf_record(0x012D, 2),
        wmf_record(0x01F0, 0),                      # DELETEOBJECT the red brush
        wmf_record(0x0418, 100, 200, 0, 100),       # ELLIPSE
        wmf_record(0x02FA, 0, 4, 0, *wmf_color_words(0)),  # pen 0 (the freed slot): black, 4
        wmf_record(0x012D, 0),
        wmf_record(0x0214, 96, 0),                  # MOVETO y, x
        wmf_record(0x0213, 96, 200),                # LINETO
        wmf_record(0x0102, 1),                      # SETBKMODE transparent
        wmf_record(0x0209, *wmf_color_words(colorref(255, 255, 255))),
        wmf_record(0x0521, 2, data=b"Hi" + struct.pack("<hh", 40, 10)),  # TEXTOUT
    ], objects=3)


def placeable_wmf():
    # A placeable header giving one inch square (96 pixels), filled by a 2 x 2 bitmap.
    dib = dib_24(2, 2, QUADRANTS)
    return wmf([
        wmf_record(0x0F43, 0x0020, 0x00CC, 0, 2, 2, 0, 0, 1440, 1440, 0, 0, data=dib),
    ], objects=0, placeable=(0, 0, 1440, 1440, 1440))


# --- EMF ------------------------------------------------------------------------------

def emf_record(rtype, data=b""):
    if len(data) % 4:
        data += b"\0" * (4 - len(data) % 4)
    return struct.pack("<II", rtype, 8 + len(data)) + data


def emf(records, handles, frame_px=(192, 96)):
    # A reference device of 96 pixels per inch: 1024 x 768 pixels on 270.93 x 203.2 mm
    # (given in whole millimetres as 271 x 203 would skew it, so the frame says it exactly).
    w, h = frame_px
    body = b"".join(records) + emf_record(14, struct.pack("<III", 0, 16, 20))
    frame = (0, 0, round(w * 2540 / 96), round(h * 2540 / 96))
    header_fields = struct.pack(
        "<iiiiiiiiIIIIHHIIIiiii",
        0, 0, w - 1, h - 1, *frame, 0x464D4520, 0x10000, 0, 0, handles, 0, 0, 0, 0,
        960, 960, 254, 254)
    header = emf_record(1, header_fields)
    total = len(header) + len(body)
    records_count = 1 + len(records) + 1
    header = header[:8 + 40] + struct.pack("<II", total, records_count) + header[8 + 48:]
    return header + body


def emf_polygon16(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    data = struct.pack("<iiii", min(xs), min(ys), max(xs), max(ys)) + struct.pack("<I", len(points))
    data += b"".join(struct.pack("<hh", x, y) for (x, y) in points)
    return emf_record(86, data)


def shapes_emf():
    # 192 x 96 device pixels: a green rectangle on the left half; through a world
    # transform that moves by 96 pixels, a blue triangle on the right half; a red line
    # across the top drawn inside a path bracket.
    return emf([
        emf_record(39, struct.pack("<IIII", 1, 0, colorref(*GREEN), 0)),  # brush 1
        emf_record(37, struct.pack("<I", 1)),
        emf_record(37, struct.pack("<I", 0x80000008)),                      # NULL_PEN
        emf_record(43, struct.pack("<iiii", 0, 0, 96, 96)),                 # RECTANGLE
        emf_record(33),                                                     # SAVEDC
        emf_record(35, struct.pack("<ffffff", 1, 0, 0, 1, 96, 0)),          # world: +96
        emf_record(39, struct.pack("<IIII", 2, 0, colorref(*BLUE), 0)),
        emf_record(37, struct.pack("<I", 2)),
        emf_polygon16([(0, 96), (48, 0), (96, 96)]),
        emf_record(34, struct.pack("<i", -1)),                              # RESTOREDC
        emf_record(38, struct.pack("<IIiiI", 3, 0, 6, 0, colorref(*RED))),  # pen 3, 6 wide
        emf_record(37, struct.pack("<I", 3)),
        emf_record(59),                                                     # BEGINPATH
        emf_record(27, struct.pack("<ii", 0, 4)),                           # MOVETOEX
        emf_record(54, struct.pack("<ii", 192, 4)),                         # LINETO
        emf_record(60),                                                     # ENDPATH
        emf_record(64, struct.pack("<iiii", 0, 0, 192, 8)),                 # STROKEPATH
    ], handles=4)


def emf_plus_comment(records):
    data = struct.pack("<I", 0x2B464D45) + b"".join(records)
    return emf_record(70, struct.pack("<I", len(data)) + data)


def plus_record(rtype, flags, data):
    return struct.pack("<HHII", rtype, flags, 12 + len(data), len(data)) + data


def plus_emf(unknown):
    # Dual: EMF+ fills the whole picture purple; the EMF records, which a reader without
    # EMF+ shows, fill it orange. With a record the player does not know (a string), the
    # EMF records must show instead.
    purple = 0xFF800080
    plus = [
        plus_record(0x4001, 1, struct.pack("<IIII", 0xDBC01002, 1, 96, 96)),  # header, dual
        plus_record(0x400A, 0x8000, struct.pack("<IIffff", purple, 1, 0, 0, 192, 96)),
    ]
    if unknown:
        plus.append(plus_record(0x401C, 0, b"\0" * 28))
    return emf([
        emf_plus_comment(plus),
        emf_record(39, struct.pack("<IIII", 1, 0, colorref(255, 128, 0), 0)),
        emf_record(37, struct.pack("<I", 1)),
        emf_record(37, struct.pack("<I", 0x80000008)),
        emf_record(43, struct.pack("<iiii", 0, 0, 192, 96)),
        emf_plus_comment([plus_record(0x4002, 0, b"")]),
    ], handles=2)


def plus_curves_emf():
    # EMF+ alone, 192 x 96: a black Bézier arch (pen 4 wide) from (10, 80) up to y = 27.5 at
    # x = 45 and down to (80, 80); a cardinal curve through (10, 90), (48, 60), (86, 90);
    # a red pie of the ellipse in (100, 0, 90, 90) from 3 o'clock clockwise to 6 o'clock.
    black, red = 0xFF000000, 0xFFFF0000
    pen = struct.pack("<IIIIf", 0xDBC01002, 0, 0, 2, 4) + struct.pack("<III", 0xDBC01002, 0, black)
    arch = [(10, 80), (10, 10), (80, 10), (80, 80)]
    curve = [(10, 90), (48, 60), (86, 90)]
    plus = [
        plus_record(0x4001, 0, struct.pack("<IIII", 0xDBC01002, 0, 96, 96)),
        plus_record(0x4008, 0x0200, pen),                                      # pen 0
        plus_record(0x4019, 0, struct.pack("<I", 4) + b"".join(struct.pack("<ff", *p) for p in arch)),
        plus_record(0x4018, 0, struct.pack("<fIII", 0.5, 0, 2, 3)
                    + b"".join(struct.pack("<ff", *p) for p in curve)),
        plus_record(0x4010, 0x8000, struct.pack("<Iffffff", red, 0, 90, 100, 0, 90, 90)),
        plus_record(0x4002, 0, b""),
    ]
    return emf([emf_plus_comment(plus)], handles=1)


def png(width, height, rows_top_down):
    """A PNG of 8-bit RGBA; rows_top_down[y][x] = (r, g, b, a)."""
    import zlib
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows_top_down)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def plus_image_emf():
    # EMF+ alone, 192 x 96: image object 0, 2 x 2 pixels of 32-bit ARGB (red, clear / blue,
    # green), drawn by DrawImage over the left half; image object 1, a PNG of 2 x 1 (yellow,
    # purple), drawn by DrawImagePoints over the right half.
    pixels = b"".join(struct.pack("<BBBB", b, g, r, a) for (r, g, b, a) in
                      [(255, 0, 0, 255), (0, 0, 0, 0), (0, 0, 255, 255), (0, 160, 0, 255)])
    argb = struct.pack("<IIiiiII", 0xDBC01002, 1, 2, 2, 8, 0x0026200A, 0) + pixels
    compressed = struct.pack("<IIiiiII", 0xDBC01002, 1, 2, 1, 0, 0, 1)
    compressed += png(2, 1, [[(255, 255, 0, 255), (128, 0, 128, 255)]])
    plus = [
        plus_record(0x4001, 0, struct.pack("<IIII", 0xDBC01002, 0, 96, 96)),
        plus_record(0x4008, 0x0500, argb),
        plus_record(0x4008, 0x0501, compressed),
        plus_record(0x401A, 0x0000, struct.pack("<IIffffffff", 0xFFFFFFFF, 2, 0, 0, 2, 2,
                                                0, 0, 96, 96)),
        plus_record(0x401B, 0x0001, struct.pack("<IIffffIffffff", 0xFFFFFFFF, 2, 0, 0, 2, 1, 3,
                                                96, 0, 192, 0, 96, 96)),
        plus_record(0x4002, 0, b""),
    ]
    return emf([emf_plus_comment(plus)], handles=1)


# --- Raster operations and transparency ---------------------------------------------

WHITE, BLACK, MAGENTA = (255, 255, 255), (0, 0, 0), (255, 0, 255)


def dib_1(width, height, rows_top_down):
    """A 1-bit DIB as (BITMAPINFO, bits): index 0 black, 1 white; rows_top_down[y][x] 0 or 1."""
    stride = ((width + 31) // 32) * 4
    bits = b""
    for row in reversed(rows_top_down):
        value = 0
        for x, v in enumerate(row):
            value |= v << (7 - x % 8) << (8 * (x // 8))
        line = bytes((value >> (8 * i)) & 255 for i in range((width + 7) // 8))
        bits += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(bits), 0, 0, 2, 0)
    return info + struct.pack("<II", 0x000000, 0xFFFFFF), bits


def dib_24_parts(width, height, rows_top_down):
    whole = dib_24(width, height, rows_top_down)
    return whole[:40], whole[40:]


def dib_32(width, height, rows_top_down):
    """A 32-bit DIB as (BITMAPINFO, bits), rows_top_down[y][x] = (r, g, b, a) premultiplied."""
    bits = b""
    for row in reversed(rows_top_down):
        bits += b"".join(struct.pack("<BBBB", b, g, r, a) for (r, g, b, a) in row)
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(bits), 0, 0, 0, 0), bits


def emf_blit(rtype, dest, fourth, source, parts, stretch=None):
    # STRETCHBLT, ALPHABLEND and TRANSPARENTBLT share a layout: the destination, the ROP
    # (or the blend function, or the transparent colour), the source's corner, its
    # transform, then the bitmap; STRETCHBLT-like records add the source's extent.
    info, bits = parts
    fixed = 8 + 92 + (8 if stretch else 0)
    data = struct.pack("<iiii", 0, 0, 0, 0) + struct.pack("<iiii", *dest)
    data += struct.pack("<I", fourth) + struct.pack("<ii", *source)
    data += struct.pack("<ffffff", 1, 0, 0, 1, 0, 0) + struct.pack("<II", 0xFFFFFF, 0)
    data += struct.pack("<IIII", fixed, len(info), fixed + len(info), len(bits))
    if stretch:
        data += struct.pack("<ii", *stretch)
    return emf_record(rtype, data + info + bits)


def blits_emf():
    # 192 x 96 device pixels in 48-pixel cells, each drawn by one kind of transfer that
    # leaves parts of its square transparent. Top row, left to right:
    # ALPHABLEND of a bitmap with alpha (red, clear / blue, clear);
    # a mask by STRETCHBLT SRCAND, then the image by SRCPAINT (green, clear / clear, yellow);
    # MASKBLT of red through a mask that keeps the destination where it is 0 (red, clear /
    # clear, red); TRANSPARENTBLT leaving magenta out (clear, blue / blue, clear).
    # Bottom left: PLGBLT of a red-then-blue row turned a quarter clockwise (red above blue).
    clear = (0, 0, 0, 0)
    alpha = dib_32(2, 2, [[(255, 0, 0, 255), clear], [(0, 0, 255, 255), clear]])
    mask = dib_1(2, 2, [[0, 1], [1, 0]])
    image = dib_24_parts(2, 2, [[GREEN, BLACK], [BLACK, YELLOW]])
    red = dib_24_parts(2, 2, [[RED, RED], [RED, RED]])
    selector = dib_1(2, 2, [[1, 0], [0, 1]])
    keyed = dib_24_parts(2, 2, [[MAGENTA, BLUE], [BLUE, MAGENTA]])
    row = dib_24_parts(2, 1, [[RED, BLUE]])

    minfo, mbits = selector
    sinfo, sbits = red
    fixed = 8 + 120
    mask_blt = struct.pack("<iiii", 0, 0, 0, 0) + struct.pack("<iiii", 96, 0, 48, 48)
    mask_blt += struct.pack("<I", 0xAACC0020) + struct.pack("<ii", 0, 0)
    mask_blt += struct.pack("<ffffff", 1, 0, 0, 1, 0, 0) + struct.pack("<II", 0xFFFFFF, 0)
    mask_blt += struct.pack("<IIII", fixed, len(sinfo), fixed + len(sinfo), len(sbits))
    at = fixed + len(sinfo) + len(sbits)
    mask_blt += struct.pack("<iiI", 0, 0, 0)
    mask_blt += struct.pack("<IIII", at, len(minfo), at + len(minfo), len(mbits))
    mask_blt += sinfo + sbits + minfo + mbits

    rinfo, rbits = row
    fixed = 8 + 132
    plg = struct.pack("<iiii", 0, 0, 0, 0) + struct.pack("<iiiiii", 48, 48, 48, 96, 0, 48)
    plg += struct.pack("<iiii", 0, 0, 2, 1) + struct.pack("<ffffff", 1, 0, 0, 1, 0, 0)
    plg += struct.pack("<II", 0xFFFFFF, 0)
    plg += struct.pack("<IIII", fixed, len(rinfo), fixed + len(rinfo), len(rbits))
    plg += struct.pack("<iiIIIII", 0, 0, 0, 0, 0, 0, 0) + rinfo + rbits

    return emf([
        emf_blit(114, (0, 0, 48, 48), 0x01FF0000, (0, 0), alpha, (2, 2)),   # ALPHABLEND
        emf_blit(77, (48, 0, 48, 48), 0x008800C6, (0, 0), mask, (2, 2)),    # SRCAND
        emf_blit(77, (48, 0, 48, 48), 0x00EE0086, (0, 0), image, (2, 2)),   # SRCPAINT
        emf_record(78, mask_blt),                                           # MASKBLT
        emf_blit(116, (144, 0, 48, 48), colorref(*MAGENTA), (0, 0), keyed, (2, 2)),
        emf_record(79, plg),                                                # PLGBLT
    ], handles=1)


def wmf_stretch_dib(rop, dest, source_size, dib):
    x, y, w, h = dest
    sw, sh = source_size
    return wmf_record(0x0F43, rop & 0xFFFF, rop >> 16, 0, sh, sw, 0, 0, h, w, y, x, data=dib)


def masks_wmf():
    # A 200 x 100 window. Left: an icon as Word's charts draw it, a 1-bit mask by SRCPAINT
    # (black where the icon is clear), then the image by SRCAND (white there): red, clear /
    # clear, blue. Right: a 1-bit bitmap by SRCAND, black text on white: black, clear /
    # clear, black.
    mask = b"".join(dib_1(2, 2, [[1, 0], [0, 1]]))
    image = dib_24(2, 2, [[RED, WHITE], [WHITE, BLUE]])
    label = b"".join(dib_1(2, 2, [[0, 1], [1, 0]]))
    return wmf([
        wmf_record(0x020C, 100, 200),
        wmf_stretch_dib(0x00EE0086, (0, 0, 100, 100), (2, 2), mask),
        wmf_stretch_dib(0x008800C6, (0, 0, 100, 100), (2, 2), image),
        wmf_stretch_dib(0x008800C6, (100, 0, 100, 100), (2, 2), label),
    ], 0)


def wmf_font(height, escapement, face=b"Arial"):
    words = [height & 0xFFFF, 0, escapement & 0xFFFF, escapement & 0xFFFF, 700]
    tail = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 0, 0, 0, 0) + face.ljust(32, b"\0")
    return wmf_record(0x02FB, *words, data=tail)


def wmf_ext_text(x, y, text, advance):
    data = text + (b"\0" if len(text) % 2 else b"")
    data += b"".join(struct.pack("<h", advance) for _ in text)
    return wmf_record(0x0A32, y, x, len(text), 0, data=data)


def rotated_wmf():
    # A 200 x 100 window, text as charts label their axes: "HHH" turned a quarter
    # counter-clockwise (escapement 900) from (40, 90), running up; and turned a quarter
    # clockwise (2700) from (160, 10), running down. Baseline alignment, advances of 20.
    return wmf([
        wmf_record(0x020C, 100, 200),
        wmf_record(0x0102, 1),                      # SETBKMODE transparent
        wmf_record(0x012E, 24),                     # SETTEXTALIGN baseline, left
        wmf_font(-20, 900),
        wmf_record(0x012D, 0),
        wmf_ext_text(40, 90, b"HHH", 20),
        wmf_font(-20, 2700),
        wmf_record(0x012D, 1),
        wmf_ext_text(160, 10, b"HHH", 20),
    ], 2)


def dotted_wmf():
    # A 100 x 20 window: a dotted line (PS_DOT, a cosmetic pen) along y = 5, a dashed one
    # (PS_DASH, one unit wide) along y = 15.
    return wmf([
        wmf_record(0x020C, 20, 100),
        wmf_record(0x02FA, 2, 0, 0, 0, 0),          # pen 0: dotted, width 0, black
        wmf_record(0x02FA, 1, 1, 0, 0, 0),          # pen 1: dashed, width 1, black
        wmf_record(0x012D, 0),
        wmf_record(0x0214, 5, 0),                   # MOVETO y, x
        wmf_record(0x0213, 5, 100),                 # LINETO
        wmf_record(0x012D, 1),
        wmf_record(0x0214, 15, 0),
        wmf_record(0x0213, 15, 100),
    ], 2)


def rgn_data(rects):
    xs = [r[0] for r in rects] + [r[2] for r in rects]
    ys = [r[1] for r in rects] + [r[3] for r in rects]
    header = struct.pack("<IIII", 32, 1, len(rects), 16 * len(rects))
    header += struct.pack("<iiii", min(xs), min(ys), max(xs), max(ys))
    return header + b"".join(struct.pack("<iiii", *r) for r in rects)


def regions_emf():
    # 192 x 96 device pixels in 48-pixel cells: FILLRGN of an L with the red brush object;
    # PAINTRGN of a square with the selected blue brush; FRAMERGN of a square with the green
    # brush, 4 pixels wide; INVERTRGN over the left half of a black square (white there).
    def region_record(rtype, rects, extra):
        data = rgn_data(rects)
        return emf_record(rtype, struct.pack("<iiii", 0, 0, 0, 0) + struct.pack("<I", len(data))
                          + extra + data)
    return emf([
        emf_record(39, struct.pack("<IIII", 1, 0, colorref(*RED), 0)),
        emf_record(39, struct.pack("<IIII", 2, 0, colorref(*BLUE), 0)),
        emf_record(39, struct.pack("<IIII", 3, 0, colorref(*GREEN), 0)),
        emf_record(39, struct.pack("<IIII", 4, 0, colorref(*BLACK), 0)),
        emf_record(37, struct.pack("<I", 0x80000008)),                      # NULL_PEN
        region_record(71, [(0, 0, 48, 24), (0, 24, 24, 48)], struct.pack("<I", 1)),
        emf_record(37, struct.pack("<I", 2)),
        region_record(74, [(48, 0, 96, 48)], b""),
        region_record(72, [(96, 0, 144, 48)], struct.pack("<Iii", 3, 4, 4)),
        emf_record(37, struct.pack("<I", 4)),
        emf_record(43, struct.pack("<iiii", 144, 0, 192, 48)),
        region_record(73, [(144, 0, 168, 48)], b""),
    ], handles=5)


# --- QuickDraw pictures --------------------------------------------------------------

def be(fmt, *values):
    return struct.pack(">" + fmt, *values)


def qd_rect(top, left, bottom, right):
    return be("hhhh", top, left, bottom, right)


def rgb48(r, g, b):
    return be("HHH", r * 257, g * 257, b * 257)


def pict2_op(op, data=b""):
    out = be("H", op) + data
    return out + (b"\0" if len(data) % 2 else b"")


def pict2():
    # Version 2, 200 x 200 points: a red square top left, a blue oval top right (painted in
    # the foreground colour), a two-point black line along the middle; below, an indexed
    # 2 x 2 PackBitsRect (red, green / blue, yellow) on the left and a direct 32-bit
    # DirectBitsRect, its rows packed by component (yellow, red / green, blue), on the right.
    header = be("hH", -1, 0) + be("iiii", 0, 0, 200 << 16, 200 << 16) + be("I", 0)
    ops = [pict2_op(0x0011, be("H", 0x02FF)), pict2_op(0x0C00, header)]
    ops += [pict2_op(0x001A, rgb48(*RED)), pict2_op(0x0031, qd_rect(10, 10, 90, 90))]
    ops += [pict2_op(0x001A, rgb48(*BLUE)), pict2_op(0x0051, qd_rect(10, 110, 90, 190))]
    ops += [pict2_op(0x001A, rgb48(*BLACK)), pict2_op(0x0007, be("hh", 2, 2)),
            pict2_op(0x0020, be("hhhh", 97, 0, 97, 198))]
    pixmap = qd_rect(0, 0, 2, 2) + be("HHIIIHHHHIII", 0, 0, 0, 0x480000, 0x480000, 0, 8, 1, 8,
                                        0, 0, 0)
    table = be("IHH", 0, 0, 3) + b"".join(be("H", i) + rgb48(*c)
                                          for i, c in enumerate([RED, GREEN, BLUE, YELLOW]))
    packed = be("H", 0x8002) + pixmap + table + qd_rect(0, 0, 2, 2) + qd_rect(100, 0, 200, 100)
    packed += be("H", 0) + bytes([0, 1, 2, 3])
    ops.append(pict2_op(0x0098, packed))
    direct = be("I", 0xFF) + be("H", 0x8008) + qd_rect(0, 0, 2, 2)
    direct += be("HHIIIHHHHIII", 0, 4, 0, 0x480000, 0x480000, 16, 32, 3, 8, 0, 0, 0)
    direct += qd_rect(0, 0, 2, 2) + qd_rect(100, 100, 200, 200) + be("H", 0)
    planes = [(YELLOW, RED), (GREEN, BLUE)]
    for left, right in planes:
        row = bytes([left[0], right[0], left[1], right[1], left[2], right[2]])
        direct += bytes([7, 5]) + row
    ops.append(pict2_op(0x009A, direct))
    ops.append(pict2_op(0x00FF))
    body = qd_rect(0, 0, 200, 200) + b"".join(ops)
    return be("H", (2 + len(body)) & 0xFFFF) + body


def pict1():
    # Version 1, 100 x 50 points: "Hi" in Helvetica 20 with its baseline at (10, 35), and a
    # black frame two points thick round the right half.
    ops = bytes([0x11, 0x01]) + bytes([0x0D]) + be("H", 20) + bytes([0x03]) + be("H", 21)
    ops += bytes([0x28]) + be("hh", 35, 10) + bytes([2]) + b"Hi"
    ops += bytes([0x07]) + be("hh", 2, 2) + bytes([0x30]) + qd_rect(0, 50, 50, 100)
    ops += bytes([0xFF])
    body = qd_rect(0, 0, 50, 100) + ops
    return be("H", 2 + len(body)) + body


# --- Pictures built to cost: each must stay within the player's bounds --------------

def costly_brushes_wmf():
    # 400 pattern brushes of 4096 x 4096 pixels in RLE8, a few bytes each (end of bitmap at
    # once): decoded, 25 GB; the picture's share of decoded pixels stops them.
    dib = struct.pack("<IiiHHIIiiII", 40, 4096, 4096, 1, 8, 1, 2, 0, 0, 2, 0)
    dib += struct.pack("<II", 0x0000FF, 0xFF0000) + b"\x00\x01"
    records = [wmf_record(0x020C, 100, 100)]
    for _ in range(400):
        records.append(wmf_record(0x0142, 5, 0, data=dib))
    records += [wmf_record(0x012D, 0), wmf_record(0x041B, 100, 100, 0, 0)]
    return wmf(records, 400)


def costly_text_emf():
    # One EXTTEXTOUTW of 2000 glyphs stacked, each as high as the picture: each glyph
    # is filled as an outline.
    face = "Arial".encode("utf-16-le").ljust(64, b"\0")
    font = struct.pack("<IiiiiiBBBBBBBB", 1, -90, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0) + face
    text = "W" * 2000
    string = text.encode("utf-16-le")
    advances = b"\0" * (4 * len(text))  # every glyph where the first is
    out = struct.pack("<iiiiIffiiIIIiiiiI", 0, 0, 192, 96, 1, 1.0, 1.0, 10, 0, len(text), 76, 0,
                      0, 0, 0, 0, 76 + len(string))
    records = [emf_record(82, font), emf_record(37, struct.pack("<I", 1)),
               emf_record(84, out + string + advances)]
    return emf(records, 2)


# --- RTF ------------------------------------------------------------------------------

def hexlines(data):
    h = data.hex()
    return "\n".join(h[i:i + 64] for i in range(0, len(h), 64))


def metafile_rtf(pictures):
    # One picture of each kind, then ones that cannot be shown: each must leave its frame.
    mono = bytes([0b10100000, 0, 0b01010000, 0])  # 4 x 2, 1 bit, rows of 2 bytes
    parts = [
        r"{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}",
        r"w{\pict\wmetafile8\picw5292\pich2646\picwgoal3000\pichgoal1500 " + hexlines(pictures["shapes.wmf"]) + "}",
        r"\par e{\pict\emfblip\picw5080\pich2540\picwgoal2880\pichgoal1440 " + hexlines(pictures["shapes.emf"]) + "}",
        r"\par d{\pict\dibitmap0\picw2\pich2\picwgoal300\pichgoal300 " + hexlines(pictures["quadrants.dib"]) + "}",
        r"\par b{\pict\wbitmap0\picw4\pich2\wbmbitspixel1\wbmplanes1\wbmwidthbytes2\picscalex500\picscaley500 " + mono.hex() + "}",
        r"\par x{\pict\emfblip\picwgoal600\pichgoal450 0102030405060708}",
        r"\par m{\pict\macpict\picw40\pich20 00112233}",
        r"\par}",
    ]
    return "\n".join(parts) + "\n"


def main():
    pictures = {
        "shapes.wmf": shapes_wmf(),
        "placeable.wmf": placeable_wmf(),
        "shapes.emf": shapes_emf(),
        "plus.emf": plus_emf(False),
        "plus_unknown.emf": plus_emf(True),
        "quadrants.dib": dib_24(2, 2, QUADRANTS),
        "blits.emf": blits_emf(),
        "masks.wmf": masks_wmf(),
        "rotated.wmf": rotated_wmf(),
        "dotted.wmf": dotted_wmf(),
        "regions.emf": regions_emf(),
        "plus_curves.emf": plus_curves_emf(),
        "plus_image.emf": plus_image_emf(),
        "shapes2.pict": pict2(),
        "text1.pict": pict1(),
        "costly-brushes.wmf": costly_brushes_wmf(),
        "costly-text.emf": costly_text_emf(),
    }
    for name, data in pictures.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
    with open(os.path.join(HERE, "..", "rtf", "metafile_pictures.rtf"), "w", newline="\r\n") as f:
        f.write(metafile_rtf(pictures))


if __name__ == "__main__":
    main()
