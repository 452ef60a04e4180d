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


# --- RTF ------------------------------------------------------------------------------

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
