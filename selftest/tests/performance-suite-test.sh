#!/usr/bin/env bash
# usage: performance-suite-test.sh PROGRAM TREE
# Runs the built-in suite "performance" on a media folder holding one small
# document and checks its timing lines and that the disk test left nothing
# in the media folder. Timing lines only: no figure is judged.
set -u
program=$1 tree=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kesto-performance.XXXXXX") || exit 2
trap 'rm -rf -- "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$work/media/Performance/deeper"
cp "$tree/tst/Performance/elephant.ksa" "$work/media/Performance/"
cp "$tree/tst/Performance/elephant.ksa" "$work/media/Performance/deeper/copy.ksa"
out=$("$tree/selftest/run-suite" "$program" "$work/media" performance 2>&1) || fail "performance: $out"
for line in "Opening file: elephant.ksa " "SaveAs file: elephant.ksa " "Publish file: elephant.ksa " \
    "Opening file: copy.ksa " "SaveAs file: copy.ksa " "Publish file: copy.ksa "; do
    grep -q "^${line}Elapsed Time: " <<<"$out" || fail "no timing line \"$line\": $out"
done
grep -q '^initialization time ([0-9]* ms)$' <<<"$out" || fail "no start-up time: $out"
grep -q '^Cur_PaintBucket hotspot is: ' <<<"$out" || fail "no hot spot: $out"
# A copy lands directly in SaveAsOutput; each movie beside its document.
[ -f "$work/media/SaveAsOutput/copy.ksa" ] || fail "no saved copy in SaveAsOutput"
[ -f "$work/media/Performance/deeper/copy.swf" ] || fail "no movie beside the deeper document"
leftover=$(cd "$work/media" && ls -d MemTest* 2>/dev/null)
[ -z "$leftover" ] || fail "the disk test left $leftover"
echo "performance-suite-test: passed"
