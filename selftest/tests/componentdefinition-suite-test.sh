#!/usr/bin/env bash
# usage: componentdefinition-suite-test.sh PROGRAM MEDIA
# The suite "componentdefinition" on a copy of its media without the second
# class: the class check passes, the tree case fails at the second class's
# reload with the condition of that count, and the run exits non-zero.
set -u
program=$1 media=$2
here="$(cd "$(dirname -- "$0")/.." && pwd)"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kesto-componentdefinition.XXXXXX") || exit 2
trap 'rm -rf -- "$scratch"' EXIT
mkdir -p "$scratch/media/ComponentDefinition"
cp "$media/ComponentDefinition/ComponentDefintionTest.ksa" "$media/ComponentDefinition/ComponentDefintionTest1.as" \
    "$scratch/media/ComponentDefinition/"
"$here/run-suite" "$program" "$scratch/media" componentdefinition >"$scratch/out" 2>&1
status=$?
fail=0
if [ "$status" -eq 0 ]; then
    echo "a broken count passed" >&2
    fail=1
fi
grep -q '^PASS componentdefinition/ValidateClassName$' "$scratch/out" || { echo "no class check" >&2; fail=1; }
grep -q '^FAIL componentdefinition/ModifyTreeContent: libItem->GetUserProps().GetCount() == PARAMETER_NUM_IN_AS3_CLASS2;' \
    "$scratch/out" || { echo "no condition text" >&2; cat "$scratch/out" >&2; fail=1; }
if [ "$fail" -eq 0 ]; then
    echo "1 passed, 0 failed"
else
    echo "0 passed, 1 failed"
fi
exit "$fail"
