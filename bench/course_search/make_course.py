#!/usr/bin/env python3
"""Writes the course search benchmark's course, the same bytes on every run: a catalogue of
LABS labs (200 by default) in Windows-1251, each with its three documents as RTF the way a
word processor saves them (the rich-text benchmark's Word-style paragraphs and tables), about
100 KB each; every tenth lab lies in a sub-folder, and one lab in seven speaks of "рекурсия" (recursion).
Usage: make_course.py OUTPUT_DIR [LABS]"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "richtext"))
import make_corpus  # noqa: E402

DOCUMENT_BYTES = 100 * 1000


def document(rng, lab, kind):
    parts = [make_corpus.HEADER]
    size = len(make_corpus.HEADER)
    count = 0
    while size < DOCUMENT_BYTES:
        if count % 25 == 24:
            piece = make_corpus.table(rng)
        elif lab % 7 == 3 and count % 40 == 5:
            piece = (make_corpus.PARA + make_corpus.run(rng, "Рекурсия (recursion): функция "
                                                         "вызывает саму себя, пока условие не "
                                                         "выполнено. ")
                     + "\\par\r\n")
        else:
            piece = make_corpus.paragraph(rng)
        parts.append(piece)
        size += len(piece)
        count += 1
    parts.append("}\r\n")
    return "".join(parts)


def main():
    out = sys.argv[1]
    labs = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    os.makedirs(out, exist_ok=True)
    rng = random.Random(20261219)
    lines = []
    for lab in range(labs):
        base = "labs\\lab%d" % lab if lab % 10 == 9 else "lab%d" % lab
        lines.append("Лабораторная работа №%d. Тема %d=%s" % (lab + 1, lab + 1, base))
        path = os.path.join(out, base.replace("\\", "/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        for kind in (".thr", ".tsk", ".qst"):
            with open(path + kind, "w", encoding="latin-1", newline="") as f:
                f.write(document(rng, lab, kind))
    with open(os.path.join(out, "Descript.map"), "wb") as f:
        f.write("\r\n".join(lines).encode("cp1251"))


if __name__ == "__main__":
    main()
