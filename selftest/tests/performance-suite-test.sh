#!/usr/bin/env bash
# usage: performance-suite-test.sh PROGRAM TREE
# Runs the built-in suite "performance" on a media folder holding one small
# document and checks its timing lines, what it writes into its output
# folder, and that it leaves the media folder as it found it. Timing lines
# only: no figure is judged.
set -u
program=$1 tree=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kesto-performance.XXXXXX") || exit 2
trap 'rm -rf -- "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$work/media/Performance/deeper"
cp "$tree/tst/Performance/elephant.ksa" "$work/media/Performance/"
cp "$tree/tst/Performance/elephant.ksa" "$work/media/Performance/deeper/copy.ksa"
cp -R "$work/media" "$work/before"
out=$(KESTO_SUITE_OUTPUT="$work/output" "$tree/selftest/run-suite" "$program" "$work/media" performance 2>&1) ||
    fail "performance: $out"
for line in "Opening file: elephant.ksa " "SaveAs file: elephant.ksa " "Publish file: elephant.ksa " \
    "Opening file: copy.ksa " "SaveAs file: copy.ksa " "Publish file: copy.ksa "; do
    grep -q "^${line}Elapsed Time: " <<<"$out" || fail "no timing line \"$line\": $out"
done
grep -q '^initialization time ([0-9]* ms)$' <<<"$out" || fail "no start-up time: $out"
grep -q '^Cur_PaintBucket hotspot is: ' <<<"$out" || fail "no hot spot: $out"
# A copy lands directly in SaveAsOutput, each movie in the folders of its
# document, both in the run's output folder.
[ -f "$work/output/SaveAsOutput/copy.ksa" ] || fail "no saved copy in SaveAsOutput"
[ -f "$work/output/Performance/deeper/copy.swf" ] || fail "no movie for the deeper document"
[ -f "$work/output/Performance/elephant.swf" ] || fail "no movie for the document"
# The media folder is as it was (the disk test's files gone too).
changed=$(diff -r "$work/before" "$work/media" 2>&1)
[ -z "$changed" ] || fail "the run changed the media folder: $changed"
# Without a folder named for it, the run's output goes with the run.
mkdir -p "$work/tmp"
out=$(TMPDIR="$work/tmp" "$tree/selftest/run-suite" "$program" "$work/media" performance/SaveAsFiles 2>&1) ||
    fail "SaveAsFiles: $out"
left=$(ls -A "$work/tmp" | grep '^kesto-suite-output\.')
[ -z "$left" ] || fail "the run left its output folder $left"
echo "performance-suite-test: passed"
