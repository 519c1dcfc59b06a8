#!/usr/bin/env bash
# usage: spritesheet-suite-test.sh PROGRAM MEDIA
# The suite "spritesheet" with two data formats installed (in file order
# the reverse of their ids, both writing "txt"): each writes its own file
# TestOutput/test_<i>.txt in the run's output folder, numbered in ascending
# id order, holding the frame of the first scene; the media folder stays as
# it was.
set -u
program=$1 media=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kesto-spritesheet.XXXXXX") || exit 2
trap 'rm -rf -- "$scratch"' EXIT
mkdir -p "$scratch/media/SpriteSheetGeneration"
cp "$media/SpriteSheetGeneration/LayoutFormatTest.ksa" "$scratch/media/SpriteSheetGeneration/"
plugins="$scratch/home/app/Common/Configuration/Sprite Sheet Plugins"
mkdir -p "$plugins"
for pair in "a zeta" "b alpha"; do
    set -- $pair
    cat >"$plugins/$1.jsks" <<JS
function getPluginInfo(lang) {
  return { id: "$2", name: "$2", ext: "txt", encoding: "utf8", capabilities: {} };
}
function beginExport(sheet) { return "begin $2\n"; }
function frameExport(f) { return [f.id, f.frame.w, f.frame.h, f.sourceSize.w, f.sourceSize.h].join() + "\n"; }
function endExport(sheet) { return "end $2\n"; }
JS
done
cp -R "$scratch/media" "$scratch/before"
KESTO_SUITE_OUTPUT="$scratch/output" \
KESTO_HOME_ROOT="$scratch/home" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
XDG_RUNTIME_DIR="$scratch" QT_QPA_PLATFORM=offscreen timeout --kill-after=10 600 \
    "$program" UnitTest -path "$scratch/media" spritesheet >"$scratch/out" 2>"$scratch/err" </dev/null
status=0
if ! grep -q '^PASS spritesheet/exportlayout' "$scratch/out" || [ "$(tail -n 1 "$scratch/err")" != 0 ]; then
    echo "the suite did not pass" >&2
    cat "$scratch/out" "$scratch/err" >&2
    exit 1
fi
# The files go to the run's output folder; the media folder stays as it was.
if ! diff -r "$scratch/before" "$scratch/media" >/dev/null; then
    echo "the run changed the media folder" >&2
    diff -r "$scratch/before" "$scratch/media" >&2
    exit 1
fi
output="$scratch/output/SpriteSheetGeneration/TestOutput"
for pair in "0 alpha" "1 zeta"; do
    set -- $pair
    file="$output/test_$1.txt"
    if [ ! -f "$file" ]; then
        echo "missing $file" >&2
        status=1
        continue
    fi
    # A byte order mark, then the whole file of the format.
    text=$(tail -c +4 "$file")
    expected=$(printf 'begin %s\nScene 10000,102,52,102,52\nend %s' "$2" "$2")
    if [ "$text" != "$expected" ]; then
        echo "$file holds:" >&2
        cat "$file" >&2
        status=1
    fi
done
count=$(ls "$output" | wc -l)
if [ "$count" -ne 2 ]; then
    echo "expected two files, found $count" >&2
    ls "$output" >&2
    status=1
fi
exit $status
