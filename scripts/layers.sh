#!/bin/sh
# Prints the links between the program's layers as the build has them (the layers.txt that
# configuring writes): one "user -> used" a line, or with --table the layer table of the
# architecture notes, highest layer first; with --check the same table is looked for in the
# given documents (the first that holds a layer table) and any difference is an error.
# Usage: scripts/layers.sh [--table] [build directory]
#        scripts/layers.sh --check build-directory document...
set -e
mode=links
case "$1" in
--table | --check)
    mode=${1#--}
    shift
    ;;
esac
build=${1:-build}
[ $# -gt 0 ] && shift
[ -f "$build/layers.txt" ] || { echo "layers.sh: no $build/layers.txt: configure the build first" >&2; exit 2; }
python3 - "$build/layers.txt" "$mode" "$@" <<'PY'
import sys
layers = {}
for line in open(sys.argv[1]):
    name, folder, *links = line.split()
    layers[name] = (folder, links)

def short(target):
    return target.removeprefix("labdesk_")

# What a layer links besides the program's own layers, as a reader knows it.
outside = {"Qt6::Core": "Qt Core", "Qt6::Gui": "Qt Gui", "Qt6::Widgets": "Qt Widgets",
           "Qt6::GuiPrivate": None, "Threads::Threads": None, "JPEG::JPEG": "libjpeg",
           "PkgConfig::XCB": "xcb", "PkgConfig::FONTCONFIG": "fontconfig"}

height = {}
def Height(name):
    if name not in height:
        height[name] = 1 + max([Height(l) for l in layers[name][1] if l in layers], default=-1)
    return height[name]

order = sorted(layers, key=lambda n: (-Height(n), n))
if sys.argv[2] == "links":
    for name in order:
        for used in layers[name][1]:
            if used in layers:
                print(name, "->", used)
    sys.exit(0)

rows = [("folder", "target", "links")]
for name in order:
    folder, links = layers[name]
    own = sorted((l for l in links if l in layers), key=lambda n: (-Height(n), n))
    other = [outside.get(l, l) for l in links if l not in layers]
    other = [o for o in other if o]
    text = ", ".join(short(l) for l in own)
    if other:
        text = (text + " (and " + ", ".join(other) + ")") if text else ", ".join(other) + " only"
    rows.append((f"`{folder}/`", f"`{name}`", text))
widths = [max(len(r[i]) for r in rows) for i in range(3)]
def Row(r):
    return "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
table = [Row(rows[0]), "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
table += [Row(r) for r in rows[1:]]
if sys.argv[2] == "table":
    print("\n".join(table))
    sys.exit(0)

for document in sys.argv[3:]:
    try:
        lines = open(document, encoding="utf-8").read().split("\n")
    except FileNotFoundError:
        continue
    starts = [i for i, l in enumerate(lines) if l.startswith("| folder ")]
    if not starts:
        continue
    shown = []
    for l in lines[starts[0]:]:
        if not l.startswith("|"):
            break
        shown.append(l)
    if shown == table:
        sys.exit(0)
    print(f"{document}: the layer table differs from the build's; it should read:")
    print("\n".join(table))
    sys.exit(1)
print("no layer table found in", " ".join(sys.argv[3:]))
sys.exit(1)
PY
