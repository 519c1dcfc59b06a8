#!/usr/bin/env bash
# usage: xks-suite-test.sh PROGRAM TREE
# The document-folder suite "xks" on a copy of the media folder tst/: all
# its cases pass and leave the copy as they found it, and a damaged
# medium fails its case by name (here the document made through an
# importer plug-in).
set -u
program=$1 tree=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kesto-xks.XXXXXX") || exit 2
trap 'rm -rf -- "$work"' EXIT
. "$(dirname -- "$0")/copy-media.sh"
copy_media "$tree" "$work/tst" || exit 2
media="$work/tst"
fail() { echo "FAIL: $*" >&2; exit 1; }
listing() { (cd "$media" && find . | sort); }
before=$(listing)

out=$("$tree/selftest/run-suite" "$program" "$media" xks 23 2>&1) || fail "xks: $out"
grep -q '^PASS xks/TVNImporters$' <<<"$out" || fail "no TVNImporters case: $out"
[ "$(listing)" = "$before" ] || fail "files left behind: $(diff <(echo "$before") <(listing))"

# The document that came through the importer, damaged: its case fails by
# name, the others are not run.
head -c 400 "$tree/tst/TVNImporters/tvn_sample.ksa" >"$media/TVNImporters/tvn_sample.ksa"
out=$("$tree/selftest/run-suite" "$program" "$media" xks/TVNImporters 2>&1) && fail "a damaged medium passed: $out"
grep -q '^FAIL xks/TVNImporters: .*tvn_sample.ksa' <<<"$out" || fail "the failure does not name the case: $out"
rm "$media/TVNImporters/tvn_sample.ksa"
out=$("$tree/selftest/run-suite" "$program" "$media" xks/TVNImporters 2>&1) && fail "a missing medium passed: $out"
grep -q '^FAIL xks/TVNImporters: ' <<<"$out" || fail "the failure does not name the case: $out"
echo "xks-suite-test: passed"
