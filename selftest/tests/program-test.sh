#!/usr/bin/env bash
# The program's test mode and its console command, end to end:
#   program-test.sh PROGRAM TREE
set -u
program=$1 tree=$2
work=$(mktemp -d) || exit 2
trap 'rm -rf -- "$work"' EXIT
# As a user runs it: a fresh home and the program's own configuration.
unset KESTO_HOME_ROOT XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME KESTO_APP_DIR KESTO_TEST_ROOT
mkdir -p "$work/home"
export HOME="$work/home" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# An unknown suite is one failure: "1" last on standard error, exit status 1.
timeout 300 "$program" UnitTest -path "$tree/tst" nosuchsuite >"$work/out" 2>"$work/err" </dev/null
status=$?
[ "$status" -eq 1 ] || fail "unknown suite: exit status $status"
[ "$(tail -n 1 "$work/err")" = 1 ] || fail "unknown suite: last error line $(tail -n 1 "$work/err") of: $(tail -c 2000 "$work/err" | od -c | tail -n 20)"
grep -qx "Test media folder: $tree/tst" "$work/out" || fail "unknown suite: no media line: $(head -n 1 "$work/out")"
grep -q '^FAIL nosuchsuite: no test of that name$' "$work/out" || fail "unknown suite: trace $(cat "$work/out")"

# A clean run: "0", exit status 0.
timeout 300 "$program" UnitTest -path "$tree/tst" panel >"$work/out" 2>"$work/err" </dev/null
status=$?
[ "$status" -eq 0 ] || fail "panel: exit status $status"
[ "$(tail -n 1 "$work/err")" = 0 ] || fail "panel: last error line $(tail -n 1 "$work/err")"

# A suite inside another is found by its own name when no suite of the
# program has it: "scene" runs "panel/scene".
timeout 300 "$program" UnitTest -path "$tree/tst" scene >"$work/out" 2>"$work/err" </dev/null
status=$?
[ "$status" -eq 0 ] || fail "scene: exit status $status: $(grep '^FAIL' "$work/out")"
[ "$(grep -c '^PASS panel/scene/' "$work/out")" -eq 6 ] || fail "scene: $(grep '^PASS\|^FAIL' "$work/out")"
timeout 300 "$program" UnitTest -path "$tree/tst" scene/Files >"$work/out" 2>"$work/err" </dev/null
grep -qx 'PASS panel/scene/Files' "$work/out" || fail "scene/Files: $(grep '^PASS\|^FAIL' "$work/out")"

# Without "-path" a program of the build takes the media of its tree; a
# folder given that is not there is said so.
timeout 300 "$program" UnitTest nosuchsuite >"$work/out" 2>"$work/err" </dev/null
grep -qx "Test media folder: $tree/tst" "$work/out" || fail "no -path: $(head -n 2 "$work/out")"
timeout 300 "$program" UnitTest -path "$work/none" nosuchsuite >"$work/out" 2>"$work/err" </dev/null
grep -qx "The test media folder is missing (given with -path)" "$work/out" || fail "missing: $(head -n 2 "$work/out")"

# The console command of any run, here one without a window.
cp -r "$tree/examples/Shapes" "$work/Shapes"
timeout 300 "$program" --publish "$work/Shapes/Shapes.xks" "$work/out.swf" --console unittest.printapptestinfo \
    >"$work/out" 2>"$work/err" </dev/null
status=$?
[ "$status" -eq 0 ] || fail "console: exit status $status"
grep -qx 'Kesto Professional version: 13.0.1.808' "$work/err" || fail "console: no version line"
grep -Eqx 'Kesto Professional file size: [0-9]+\.[0-9]{2} MB' "$work/err" || fail "console: no size line"
exit $((failures > 0))
