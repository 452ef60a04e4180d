#!/usr/bin/env python3
"""Writes RTF documents whose metafile pictures cost all they may, for timing a document's
metafile budget in the real loader: make_documents.py OUT_DIR.

- budget-eaters.rtf: 8 pictures of 4096 x 4096 pixels, each 100 polygons that zigzag over
  the whole picture, each polygon just within what one shape may cost;
- found-*.rtf: the metafiles longer fuzzing found (tests/data/metafile/costly-*), one a
  document, at the size they were found at.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "tests", "data", "metafile")


def emf_record(rtype, data=b""):
    data += b"\0" * (-len(data) % 4)
    return struct.pack("<II", rtype, 8 + len(data)) + data


def emf(records):
    # Bounds 0..1000 device pixels, a frame of 2640 mm: shown at 4096 pixels a side.
    body = b"".join(records) + emf_record(14, struct.pack("<III", 0, 16, 20))
    fields = struct.pack("<iiiiiiiiIIIIHHIIIiiii", 0, 0, 1000, 1000, 0, 0, 264000, 264000,
                         0x464D4520, 0x10000, 0, 0, 4, 0, 0, 0, 0, 1000, 1000, 264, 264)
    header = emf_record(1, fields)
    total = len(header) + len(body)
    header = header[:48] + struct.pack("<II", total, len(records) + 2) + header[56:]
    return header + body


def budget_eater():
    brush = emf_record(39, struct.pack("<IIII", 1, 0, 0x0000FF, 0))
    records = [brush, emf_record(37, struct.pack("<I", 1)),
               emf_record(37, struct.pack("<I", 0x80000008))]  # NULL_PEN
    for k in range(100):
        # 9 edges over all 10,000 logical rows: some 36,000 crossings at 4096 pixels.
        points = [(k * 7 + i * 400, 0 if i % 2 else 10000) for i in range(10)]
        data = struct.pack("<iiiiI", 0, 0, 10000, 10000, len(points))
        data += b"".join(struct.pack("<ii", x, y) for x, y in points)
        records.append(emf_record(3, data))
    return emf(records)


def rtf(pictures, goal=61440):
    parts = [r"{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fswiss\fcharset204 Arial;}}\f0\fs24 x\par"]
    for kind, data in pictures:
        h = data.hex()
        lines = "\n".join(h[i:i + 128] for i in range(0, len(h), 128))
        parts.append("{\\pict\\%s\\picwgoal%d\\pichgoal%d\n%s}\\par" % (kind, goal, goal, lines))
    parts.append("}")
    return "\n".join(parts) + "\n"


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "budget-eaters.rtf"), "w") as f:
        f.write(rtf([("emfblip", budget_eater())] * 8))
    for name, kind, goal in [("stroke", "emfblip", 61440), ("fill", "emfblip", 61440),
                             ("clip", "emfblip", 30000), ("text", "emfblip", 15000),
                             ("brushes", "wmetafile8", 12000)]:
        ext = "wmf" if kind == "wmetafile8" else "emf"
        with open(os.path.join(DATA, "costly-%s.%s" % (name, ext)), "rb") as f:
            data = f.read()
        with open(os.path.join(out, "found-%s.rtf" % name), "w") as f:
            f.write(rtf([(kind, data)], goal))


if __name__ == "__main__":
    main()
