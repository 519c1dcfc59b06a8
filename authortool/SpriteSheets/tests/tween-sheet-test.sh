#!/usr/bin/env bash
# usage: tween-sheet-test.sh PROGRAM EXAMPLES
# End to end through the program: a script exports the symbol "Ball" of a
# copy of the Tween example as a max-rects sheet with rotation, a PNG of
# bit depth 8, with a data format that lists the frames. An independent
# reader sees a palette image; the data file lists every frame of the
# symbol, each inside the image.
set -u
program=$1 examples=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kesto-tweensheet.XXXXXX") || exit 2
trap 'rm -rf -- "$scratch"' EXIT
cp -r "$examples/Tween" "$scratch/Tween"
plugins="$scratch/home/app/Common/Configuration/Sprite Sheet Plugins"
mkdir -p "$plugins"
cat >"$plugins/list.jsks" <<'JS'
function getPluginInfo(lang) {
  return { id: "list", name: "List", ext: "txt", encoding: "utf8",
           capabilities: { canRotate: true, canTrim: true, canShapePad: true, canBorderPad: true,
                           canStackDuplicateFrames: true } };
}
function beginExport(sheet) { return "image " + sheet.image + " " + sheet.sheetWidth + " " + sheet.sheetHeight + "\n"; }
function frameExport(f) {
  return "frame " + f.frameNumber + " " + f.frame.x + " " + f.frame.y + " " + f.frame.w + " " + f.frame.h + " " + f.rotated + "\n";
}
function endExport(sheet) { return "end\n"; }
JS
cat >"$scratch/sheet.jsks" <<JS
var doc = ks.openDocument('file://$scratch/Tween/Tween.xks');
var ball = null;
for (var i = 0; i < doc.library.items.length; i++)
  if (doc.library.items[i].name == "Ball") ball = doc.library.items[i];
var ss = new SpriteSheetExporter();
ss.layoutFormat = "list";
ss.algorithm = "maxRects";
ss.allowRotate = true;
ss.addSymbol(ball);
ss.exportSpriteSheet('file://$scratch/sheet', {format: 'png', bitDepth: 8}, true);
ks.trace("frames " + ball.timeline.frameCount);
JS
KESTO_HOME_ROOT="$scratch/home" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
XDG_RUNTIME_DIR="$scratch" QT_QPA_PLATFORM=offscreen timeout --kill-after=10 300 \
    "$program" -AlwaysRunJSKS --quit-after-load "$scratch/sheet.jsks" >"$scratch/out" 2>&1 </dev/null
status=$?
if [ "$status" -ne 0 ]; then
    echo "the program ended with status $status" >&2
    tail -n 20 "$scratch/out" >&2
    exit 1
fi
frames=$(grep -a -o 'frames [0-9]*' "$scratch/out" | head -n 1 | cut -d' ' -f2)
if [ -z "$frames" ] || [ ! -f "$scratch/sheet.png" ] || [ ! -f "$scratch/sheet.txt" ]; then
    echo "the export did not run" >&2
    cat "$scratch/out" >&2
    exit 1
fi
/usr/bin/python3 - "$scratch/sheet.png" "$scratch/sheet.txt" "$frames" <<'PY'
import sys
from PIL import Image
image = Image.open(sys.argv[1])
lines = open(sys.argv[2], encoding="utf-8-sig").read().split("\n")
frames = int(sys.argv[3])
failures = []
if image.mode != "P":
    failures.append("mode %s, not a palette image" % image.mode)
head = lines[0].split()
if head[:2] != ["image", "sheet.png"] or (int(head[2]), int(head[3])) != image.size:
    failures.append("the data file names %s" % lines[0])
listed = [l.split() for l in lines if l.startswith("frame ")]
if sorted(int(f[1]) for f in listed) != list(range(frames)):
    failures.append("frames listed %s of %d" % ([f[1] for f in listed], frames))
for f in listed:
    x, y, w, h = map(int, f[2:6])
    if x < 0 or y < 0 or w <= 0 or h <= 0 or x + w > image.size[0] or y + h > image.size[1]:
        failures.append("frame outside the image: %s" % " ".join(f))
    elif image.convert("RGBA").crop((x, y, x + w, y + h)).getbbox() is None:
        failures.append("nothing drawn at frame %s" % " ".join(f))
if failures:
    print("\n".join(failures), file=sys.stderr)
    sys.exit(1)
PY
