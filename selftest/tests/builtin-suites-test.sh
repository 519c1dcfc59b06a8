#!/usr/bin/env bash
# usage: builtin-suites-test.sh PROGRAM TREE
# Runs the built-in suites "document", "util", "oldKSA" and "importMedia" on a
# copy of the media folder tst/ and checks what their runs show beyond
# passing: the timing lines of the older documents, every unsupported file
# refused, a stale copy of the import suite replaced, nothing left behind by
# passing runs, only the document folder's own documents opened, and a
# changed stored dump failing the dump test at its line.
set -u
program=$1 tree=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kesto-suites.XXXXXX") || exit 2
trap 'rm -rf -- "$work"' EXIT
. "$(dirname -- "$0")/copy-media.sh"
copy_media "$tree" "$work/tst" || exit 2
media="$work/tst"
fail() { echo "FAIL: $*" >&2; exit 1; }
listing() { (cd "$media" && find . -type f | sort); }
before=$(listing)

out=$("$tree/selftest/run-suite" "$program" "$media" oldKSA 2>&1) || fail "oldKSA: $out"
for name in afourscenes_8.ksa afourscenes_9.ksa afourscenes_10.ksa; do
    grep -q "^openAndScan: $name Elapsed Time: " <<<"$out" || fail "no timing line for $name: $out"
done
for name in plain_text.ksa truncated.ksa deeper/empty.ksa; do
    grep -q "An error occurred opening file \".*/Serialization/Unsupported/$name\"" <<<"$out" ||
        fail "$name was not refused: $out"
done

printf 'left by an earlier run' >"$media/importMedia/ImportBitmapTest_copy.ksa"
out=$("$tree/selftest/run-suite" "$program" "$media" importMedia 2>&1) || fail "importMedia with a stale copy: $out"

for suite in document util; do
    out=$("$tree/selftest/run-suite" "$program" "$media" $suite 2>&1) || fail "$suite: $out"
done
[ "$(listing)" = "$before" ] || fail "files left behind: $(diff <(echo "$before") <(listing))"

# Only the folder's own ".ksa" files are documents of "document"; without
# any it passes all the same.
mkdir -p "$media/document/deeper"
printf 'no document' >"$media/document/deeper/not_used.ksa"
printf 'no document' >"$media/document/notes.txt"
out=$("$tree/selftest/run-suite" "$program" "$media" document 2>&1) || fail "document with other files: $out"
rm -f "$media"/document/*.ksa
out=$("$tree/selftest/run-suite" "$program" "$media" document 2>&1) || fail "document without documents: $out"

dump="$media/StageRenderKSA/01BasicSymbols_StageRendering.swfdump.dunmere55.xml"
sed -i 's/<tagSetBackgroundColor value="0xffffff"/<tagSetBackgroundColor value="0x000000"/' "$dump"
out=$("$tree/selftest/run-suite" "$program" "$media" util/swfdump 2>&1) && fail "a changed dump passed: $out"
grep -q '^< <tagSetBackgroundColor value="0x000000" />$' <<<"$out" || fail "the changed line is not shown: $out"
echo "builtin-suites-test: passed"
