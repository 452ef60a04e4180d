#!/usr/bin/env python3
"""Writes the files that once froze or exhausted the program, the same bytes on every run:
  million-paragraphs.rtf  a million one-letter RTF paragraphs (about 6 MB)
  one-line-4mb.txt        4 MB of Windows-1251 words with no line break
  one-line-200mb.txt      200 MB of the same, one line
  pictures.rtf            24 PNG pictures of 5600 x 5600 (about 6 MB of RTF)
  sparse-2g.txt           a 2 GB sparse file, used as a document
  catalogue/Descript.map  a 2 GB sparse catalogue
  row-ends.rtf            4 M characters of RTF text cut by row ends with no cells and
                          no paragraph end (about 15 MB)
  far-fills.rtf           4 metafiles, each a triangle reaching 1.6 million pixels past it
the shapes of the open that once missed 2 s or the memory bound:
  table-150k.rtf          one table of 150,000 three-cell rows (about 14 MB)
  million-varied.rtf      a million paragraphs {\\b\\fsN para}\\sbN\\par (about 30 MB)
  par-60mb.rtf            60 MB of \\par
  cr-60mb.txt             60 MB of text lines ended by CR alone
  fonts-16384.rtf         a font table of 16,384 entries with charsets
  fonts-8192-used.rtf     8,192 distinct fonts, each used once
  empty-lf.txt, empty-par.rtf  700,000 empty lines, as LF and as empty \\par
  nested-20.rtf, nested-1000.rtf  tables nested 20 and 1,000 deep
and the largest files the bounds let through:
  one-paragraph-4mb.rtf   4 MB of RTF text in one paragraph
  one-line-64mb.txt       64 MiB less a byte of text in one line
  lines-64mb.txt          64 MiB less a byte of short lines
  catalogue-64mb/Descript.map  64 MiB less a byte of catalogue, some 1.5 million labs
Usage: make_shapes.py OUTPUT_DIR"""
import os
import struct
import sys
import zlib

WORDS = ("лабораторная работа задание вариант программа функция массив строка файл "
         "структура алгоритм память указатель цикл условие значение результат").split()


def one_line(path, size):
    chunk = (" ".join(WORDS) + " ").encode("cp1251") * 4096
    with open(path, "wb") as f:
        left = size
        while left > 0:
            f.write(chunk[:left])
            left -= len(chunk)


def png(width, height):
    def part(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    row = b"\0" + bytes([200, 220, 240]) * width  # filter byte, then RGB
    squeeze = zlib.compressobj(9)
    data = b"".join(squeeze.compress(row) for _ in range(height)) + squeeze.flush()
    return (b"\x89PNG\r\n\x1a\n" + part(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + part(b"IDAT", data) + part(b"IEND", b""))


def wmf_far_triangle():
    """A WMF whose window of 100 x 100 units is stretched over the picture, filling a red
    triangle with a corner in the picture and two 20,000 units away."""
    def record(function, *params):
        return struct.pack("<IH", 3 + len(params), function) + struct.pack("<%dh" % len(params), *params)
    body = (record(0x0103, 8)                      # SetMapMode(MM_ANISOTROPIC)
            + record(0x020B, 0, 0)                 # SetWindowOrg(y, x)
            + record(0x020C, 100, 100)             # SetWindowExt(y, x)
            + struct.pack("<IHHIH", 7, 0x02FC, 0, 0x0000FF, 0)  # CreateBrushIndirect(solid red)
            + record(0x012D, 0)                    # SelectObject(0)
            + record(0x0324, 3, 50, 0, -20000, -20000, -20000, 20000)  # Polygon
            + record(0x0000))                      # EOF
    words = (18 + len(body)) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 1, 9, 0)
    return header + body


def nested_tables(depth):
    rtf = b"{\\rtf1\\ansi "
    for level in range(1, depth + 1):
        rtf += b"\\pard\\intbl\\itap%d level%d " % (level, level)
    for level in range(depth, 1, -1):
        rtf += (b"\\nestcell{\\*\\nesttableprops\\trowd\\cellx%d\\nestrow}{\\nonesttables\\par}"
                b"\\pard\\intbl\\itap%d " % (5000 - level, level - 1))
    return rtf + b"\\cell\\trowd\\cellx5000\\row\\pard end\\par}"


def write_open_shapes(out):
    head = b"{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\n"

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    row = b"\\trowd\\cellx2000\\cellx4000\\cellx6000\\intbl cell one text\\cell two\\cell three\\cell\\row\n"
    write("table-150k.rtf", head + row * 150000 + b"}")
    write("million-varied.rtf", head + b"".join(
        b"{\\b\\fs%d para %d}\\sb%d\\par\n" % (16 + i % 20, i, (i % 7) * 20)
        for i in range(1000000)) + b"}")
    write("par-60mb.rtf", head + b"\\par\n" * (60 * 1024 * 1024 // 5) + b"}")
    line = b"some words of a plain text line here\r"
    write("cr-60mb.txt", line * (60 * 1024 * 1024 // len(line)))
    write("fonts-16384.rtf", b"{\\rtf1\\ansi\\deff0{\\fonttbl" + b"".join(
        b"{\\f%d\\fnil\\fcharset%d Font%d;}" % (i, (0, 204, 238, 161, 2)[i % 5], i)
        for i in range(16384)) + b"}\\f1 text\\par}")
    write("fonts-8192-used.rtf", b"{\\rtf1\\ansi\\deff0{\\fonttbl" +
          b"".join(b"{\\f%d\\fnil Font%d;}" % (i, i) for i in range(8192)) + b"}" +
          b"".join(b"\\f%d w%d " % (i, i) for i in range(8192)) + b"\\par}")
    write("empty-lf.txt", b"\n" * 700000)
    write("empty-par.rtf", head + b"\\par\n" * 700000 + b"}")
    write("nested-20.rtf", nested_tables(20))
    write("nested-1000.rtf", nested_tables(1000))


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "catalogue"), exist_ok=True)
    with open(os.path.join(out, "million-paragraphs.rtf"), "wb") as f:
        f.write(b"{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n"
                b"\\f0\\fs20 ")
        f.write(b"x\\par\n" * 1_000_000)
        f.write(b"}\n")
    one_line(os.path.join(out, "one-line-4mb.txt"), 4 << 20)
    one_line(os.path.join(out, "one-line-200mb.txt"), 200 << 20)
    picture = png(5600, 5600).hex().encode()
    with open(os.path.join(out, "pictures.rtf"), "wb") as f:
        f.write(b"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n")
        for i in range(24):
            f.write(b"Picture %d:\\par{\\pict\\pngblip\\picw5600\\pich5600\n" % (i + 1))
            for at in range(0, len(picture), 128):
                f.write(picture[at:at + 128] + b"\n")
            f.write(b"}\\par\n")
        f.write(b"}\n")
    words = (" ".join(WORDS) + " ").encode("cp1251")
    escaped = "".join("\\'%02x" % b if b >= 0x80 else chr(b) for b in words).encode()
    with open(os.path.join(out, "row-ends.rtf"), "wb") as f:
        f.write(b"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 ")
        f.write((escaped * 20 + b"\\row ") * 1500)
        f.write(b"}\n")
    metafile = wmf_far_triangle().hex().encode()
    with open(os.path.join(out, "far-fills.rtf"), "wb") as f:
        f.write(b"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n")
        for i in range(4):
            f.write(b"Picture %d:\\par{\\pict\\wmetafile8\\picwgoal14400\\pichgoal122880\n" % (i + 1))
            f.write(metafile + b"}\\par\n")
        f.write(b"}\n")
    with open(os.path.join(out, "one-paragraph-4mb.rtf"), "wb") as f:
        f.write(b"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 ")
        f.write(escaped * 20000)
        f.write(b"}\n")
    bound = (64 << 20) - 1
    one_line(os.path.join(out, "one-line-64mb.txt"), bound)
    line = " ".join(WORDS[:6]).encode("cp1251") + b"\r\n"
    with open(os.path.join(out, "lines-64mb.txt"), "wb") as f:
        f.write(line * (bound // len(line)))
    os.makedirs(os.path.join(out, "catalogue-64mb"), exist_ok=True)
    with open(os.path.join(out, "catalogue-64mb", "Descript.map"), "wb") as f:
        entries, total, i = [], 0, 0
        while True:
            entry = ("Лабораторная работа №%d=labs\\lab%d\r\n" % (i, i)).encode("cp1251")
            if total + len(entry) > bound:
                break
            entries.append(entry)
            total += len(entry)
            i += 1
        f.write(b"".join(entries))
    write_open_shapes(out)
    for path in ("sparse-2g.txt", "catalogue/Descript.map"):
        with open(os.path.join(out, path), "wb") as f:
            f.truncate(2 << 30)


main()
