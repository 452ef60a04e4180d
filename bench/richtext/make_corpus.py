#!/usr/bin/env python3
"""Writes the rich-text benchmark's inputs, the same bytes on every run:
  word.rtf  about 10 MB of RTF as Word saves it: Windows-1251 text as \\'hh, several fonts and
            colours, bold and italic runs, Word's per-run groups, tables every few paragraphs;
  plain.txt about 50 MB of Windows-1251 text with CR LF line breaks.
Usage: make_corpus.py OUTPUT_DIR"""
import os
import random
import sys

WORDS = ("лабораторная работа задание вариант программа функция массив строка файл "
         "структура алгоритм память указатель цикл условие значение результат вывод "
         "ввод операция список таблица матрица сортировка поиск элемент данные типа "
         "объект класс метод поле запись ключ индекс дерево граф вершина ребро путь").split()


def hexed(text):
    return "".join("\\'%02x" % b if b >= 0x80 else chr(b) for b in text.encode("cp1251"))


def sentence(rng, n):
    words = [rng.choice(WORDS) for _ in range(n)]
    words[0] = words[0].capitalize()
    return " ".join(words) + "."


def run(rng, text):
    kind = rng.random()
    fmt = ""
    if kind < 0.12:
        fmt = "\\b"
    elif kind < 0.22:
        fmt = "\\i"
    elif kind < 0.27:
        fmt = "\\cf%d" % rng.randint(2, 6)
    elif kind < 0.30:
        fmt = "\\f1\\fs20"
    elif kind < 0.32:
        fmt = "\\ul\\b"
    return ("{\\rtlch\\fcs1 \\af0\\afs24 \\ltrch\\fcs0 %s\\lang1049\\langfe1033\\langnp1049"
            "\\insrsid%d %s}" % (fmt, rng.randint(100000, 999999), hexed(text)))


PARA = ("\\pard\\plain \\ltrpar\\qj \\fi567\\li0\\ri0\\sa120\\sl276\\slmult1\\widctlpar\\wrapdefault"
        "\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af0\\afs24"
        "\\alang1025 \\ltrch\\fcs0 \\f0\\fs24\\lang1049\\langfe1033\\cgrid\\langnp1049"
        "\\langfenp1033 ")


def paragraph(rng):
    parts = [PARA]
    for _ in range(rng.randint(3, 8)):
        parts.append(run(rng, sentence(rng, rng.randint(4, 12)) + " "))
    parts.append("\\par\r\n")
    return "".join(parts)


def table(rng):
    cols = rng.randint(2, 5)
    width = 9500 // cols
    rows = []
    border = "".join("\\clbrdr%s\\brdrs\\brdrw10 " % s for s in "tlbr")
    defs = "\\trowd \\irow0\\irowband0\\ts11\\trgaph108\\trleft-108" + "".join(
        "\\clvertalt%s\\cltxlrtb\\clftsWidth3\\clwWidth%d \\cellx%d" % (border, width, (i + 1) * width - 108)
        for i in range(cols))
    for _ in range(rng.randint(3, 12)):
        cells = "".join(
            "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\intbl\\wrapdefault\\aspalpha"
            "\\aspnum\\faauto\\adjustright\\rin0\\lin0 \\rtlch\\fcs1 \\af0\\afs24 \\ltrch\\fcs0 "
            "\\f0\\fs24\\lang1049 " + run(rng, sentence(rng, rng.randint(1, 5))) + "\\cell "
            for _ in range(cols))
        rows.append(defs + "\r\n" + cells + "\\pard\\plain \\ltrpar\\ql \\intbl {" + defs +
                    "\\row }\r\n")
    return "".join(rows)


HEADER = (
    "{\\rtf1\\adeflang1025\\ansi\\ansicpg1251\\uc1\\adeff0\\deff0\\stshfdbch0\\stshfloch0"
    "\\stshfhich0\\stshfbi0\\deflang1049\\deflangfe1049\\themelang1049{\\fonttbl"
    "{\\f0\\fbidi \\froman\\fcharset204\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
    "{\\f1\\fbidi \\fswiss\\fcharset204\\fprq2{\\*\\panose 020b0604020202020204}Arial;}"
    "{\\f2\\fbidi \\fmodern\\fcharset204\\fprq1{\\*\\panose 02070309020205020404}Courier New;}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green128\\blue0;"
    "\\red255\\green0\\blue0;\\red128\\green0\\blue128;\\red0\\green128\\blue128;}\r\n"
    "{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright"
    "\\rin0\\lin0\\itap0 \\f0\\fs24\\lang1049 \\snext0 Normal;}{\\*\\cs10 \\additive "
    "Default Paragraph Font;}}\r\n"
    "{\\info{\\title bench}{\\author labdesk}{\\creatim\\yr2024\\mo1\\dy1}}\r\n"
    "\\paperw11906\\paperh16838\\margl1701\\margr850\\margt1134\\margb1134\\sectd\r\n")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(20240601)
    parts = [HEADER]
    size = len(HEADER)
    count = 0
    while size < 10 * 1000 * 1000:
        piece = table(rng) if count % 25 == 24 else paragraph(rng)
        parts.append(piece)
        size += len(piece)
        count += 1
    parts.append("}\r\n")
    with open(os.path.join(out, "word.rtf"), "w", encoding="latin-1", newline="") as f:
        f.write("".join(parts))

    rng = random.Random(7)
    lines = []
    size = 0
    while size < 50 * 1000 * 1000:
        line = sentence(rng, rng.randint(6, 14)).encode("cp1251") + b"\r\n"
        lines.append(line)
        size += len(line)
    with open(os.path.join(out, "plain.txt"), "wb") as f:
        f.write(b"".join(lines))


if __name__ == "__main__":
    main()
