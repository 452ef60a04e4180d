#!/bin/sh
# Printing the rich-text benchmark's 10 MB Word-style RTF to PDF: read, first page, first
# 100 pages; then the print preview from its command to shown. Usage: bench/print/run.sh [build]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
data="$build/bench/richtext/data"
mkdir -p "$data"
[ -f "$data/word.rtf" ] && [ -f "$data/plain.txt" ] || python3 "$here/../richtext/make_corpus.py" "$data"
QT_QPA_PLATFORM=offscreen "$build/bench/print/print_bench" "$data/word.rtf" "$data/print.pdf" 100
QT_QPA_PLATFORM=offscreen "$build/bench/print/preview_bench" "$data/word.rtf" 2>/dev/null
