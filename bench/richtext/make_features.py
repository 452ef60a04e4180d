#!/usr/bin/env python3
"""Writes one RTF document for each destination and paragraph feature the reader handles,
about 6 MB each and the same bytes on every run, so that what a feature costs shows against
the baseline: the same 4000 paragraphs of Russian text without it.
  baseline     plain paragraphs
  boxes        every paragraph bordered and shaded, each box of its own (the costly case)
  box_runs     runs of ten paragraphs sharing one box
  footnotes    a footnote after every paragraph, the notes following the text
  nested       a table every ten paragraphs whose cells each hold a nested table
  text_boxes   a text box (\\shptxt) in every paragraph
  numbering    old-style \\pn numbering without \\pntext on every paragraph
  contextual   \\contextualspace list paragraphs
Usage: make_features.py OUTPUT_DIR"""
import os
import random
import sys

WORDS = ("лабораторная работа задание вариант программа функция массив строка файл "
         "структура алгоритм память указатель цикл условие значение результат вывод").split()

HEADER = ("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
          "{\\f1\\fnil\\fcharset2 Symbol;}}{\\colortbl;\\red0\\green0\\blue0;\\red200\\green200"
          "\\blue255;\\red255\\green0\\blue0;}\r\n")
PARAGRAPHS = 4000


def hexed(text):
    return "".join("\\'%02x" % b if b >= 0x80 else chr(b) for b in text.encode("cp1251"))


def sentence(rng, low=40, high=60):
    words = [rng.choice(WORDS) for _ in range(rng.randint(low, high))]
    return hexed(" ".join(words).capitalize() + ".")


def baseline(rng, i):
    return "\\pard\\sa120 " + sentence(rng) + "\\par\r\n"


def boxes(rng, i):
    return ("\\pard\\sa120\\box\\brdrs\\brdrw%d\\brsp40\\cbpat2 " % (10 + i % 2) + sentence(rng) +
            "\\par\r\n")


def box_runs(rng, i):
    return ("\\pard\\sa120\\box\\brdrs\\brdrw%d\\brsp40\\cbpat2 " % (10 + (i // 10) % 2) +
            sentence(rng) + "\\par\r\n")


def footnotes(rng, i):
    return ("\\pard\\sa120 " + sentence(rng) + "{\\super\\chftn}{\\footnote\\pard\\plain{\\super"
            "\\chftn} " + sentence(rng, 10, 20) + "}\\par\r\n")


def nested(rng, i):
    if i % 10 != 9:
        return baseline(rng, i)
    inner = ("\\pard\\intbl\\itap2 " + sentence(rng, 5, 10) + "\\nestcell\\pard\\intbl\\itap2 " +
             sentence(rng, 5, 10) + "\\nestcell{\\*\\nesttableprops\\trowd\\cellx1500\\cellx3000"
             "\\nestrow}{\\nonesttables\\par}")
    return ("\\trowd\\cellx4000\\cellx8000\r\n" + inner + "\\pard\\intbl\\itap1 \\cell " + inner +
            "\\pard\\intbl\\itap1 \\cell{\\trowd\\cellx4000\\cellx8000\\row}\r\n")


def text_boxes(rng, i):
    return ("\\pard\\sa120 " + sentence(rng) + "{\\shp{\\*\\shpinst\\shpleft0\\shptop0{\\sp{\\sn "
            "shapeType}{\\sv 202}}{\\shptxt\\pard " + sentence(rng, 10, 20) + "\\par}}{\\shprslt"
            "{\\*\\do\\dobxcolumn}}}\\par\r\n")


def numbering(rng, i):
    return ("\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}\\fi-360\\li720\\sa120 " +
            sentence(rng) + "\\par\r\n")


def contextual(rng, i):
    return "\\pard\\s34\\li720\\sa200\\contextualspace " + sentence(rng) + "\\par\r\n"


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for make in (baseline, boxes, box_runs, footnotes, nested, text_boxes, numbering, contextual):
        rng = random.Random(1)
        body = "".join(make(rng, i) for i in range(PARAGRAPHS))
        with open(os.path.join(out, make.__name__ + ".rtf"), "w", encoding="latin-1",
                  newline="") as f:
            f.write(HEADER + body + "}\r\n")


if __name__ == "__main__":
    main()
