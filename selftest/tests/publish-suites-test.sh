#!/usr/bin/env bash
# usage: publish-suites-test.sh PROGRAM TREE
# What the publishing suites show beyond passing, on a copy of tst/: the
# passing runs leave no file in the media folder nor in the temporary
# folder; an expected image changed in one byte fails its case, whose
# exported image is still deleted; another document's expected movie fails
# the bitmap movies at that document and the HTML cases still run; a
# missing player versions file fails the player detection case; a movie
# published uncompressed passes "as3" up to UserInterface_AS3.ksa only.
set -u
program=$1 tree=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kesto-publish.XXXXXX") || exit 2
trap 'rm -rf -- "$work"' EXIT
. "$(dirname -- "$0")/copy-media.sh"
copy_media "$tree" "$work/tst" || exit 2
mkdir -p "$work/tmp"
media="$work/tst"
fail() { echo "FAIL: $*" >&2; exit 1; }
listing() { (cd "$media" && find . -type f | sort); }
before=$(listing)
# The document packages' per-user folder of item files is the program's own.
leftovers() { ls -A "$work/tmp" | grep -v '^kesto-items-'; }
run() { TMPDIR="$work/tmp" "$tree/selftest/run-suite" "$program" "$media" "$1" 2>&1; }

for suite in publish.swfTagCache publish.images pngExport rsl publish.as3setting publish; do
    out=$(run $suite) || fail "$suite: $out"
done
[ "$(listing)" = "$before" ] || fail "files left behind: $(diff <(echo "$before") <(listing))"
[ -z "$(leftovers)" ] || fail "left in the temporary folder: $(leftovers)"

gif="$media/StageRenderKSA/02Shapes_StageRendering.gif"
printf '\x01' | dd of="$gif" bs=1 seek=100 conv=notrunc status=none
out=$(run publish.images/publishGIF) && fail "a changed expected image passed: $out"
grep -q '^FAIL publish.images/publishGIF: .* publishing GIF file ' <<<"$out" || fail "no image failure: $out"
[ -z "$(leftovers)" ] || fail "the failed case left $(leftovers)"

# Another document's movie as the expected one fails "bitmaps" at that
# document; the cases after it ("as3" among them) still run.
cp "$media/Bitmaps/gif.dunmere55.swf" "$media/Bitmaps/jpeg.dunmere55.swf"
out=$(run publish) && fail "a changed expected movie passed: $out"
grep -q '^FAIL publish/bitmaps: .*jpeg\.dunmere55\.swfdump' <<<"$out" || fail "bitmaps did not fail at jpeg.ksa: $out"
grep -q '^PASS publish/as3$' <<<"$out" || fail "the script 3 case did not run: $out"
grep -q '^PASS publish/timelineVideo$' <<<"$out" || fail "the video case did not run: $out"
grep -q '^PASS publish/HTML/KestoPlayerDetection$' <<<"$out" || fail "the HTML cases did not run: $out"

mv "$media/Html/PlayerVersions.xml" "$work/versions.xml"
out=$(run publish/HTML/KestoPlayerDetection) && fail "a missing versions file passed: $out"
grep -q 'kestoPlayerFile.Exists()' <<<"$out" || fail "no versions file failure: $out"
# A document published without compression: its dumps' line 1 differs from
# the compressed expected movie's in the compression attributes only. The
# hosted compiler's dump may differ so up to UserInterface_AS3.ksa; the
# list of its allowed differences is emptied after that document, so the
# next component document then fails at its hosted dump.
uncompressed() {
    /usr/bin/python3 - "$1" <<'PY' || fail "could not rewrite $1"
import os, sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    entries = [(info, z.read(info.filename)) for info in z.infolist()]
with zipfile.ZipFile(path + ".new", "w") as z:
    for info, data in entries:
        if info.filename == "PublishSettings.xml":
            data = data.replace(b"<CompressMovie>1</CompressMovie>", b"<CompressMovie>0</CompressMovie>")
        z.writestr(info, data)
os.replace(path + ".new", path)
PY
}
shim="$media/Components/build/UIControls_AS3"
uncompressed "$shim/ComponentShim_AS3.ksa"
uncompressed "$shim/UserInterface_AS3.ksa"
out=$(run publish/as3) || fail "an uncompressed movie failed before the hosted list was emptied: $out"
uncompressed "$media/Components/TrivalComponentDefaultValues.ksa"
out=$(run publish/as3) && fail "an uncompressed movie passed after the hosted list was emptied: $out"
grep -q '^FAIL publish/as3: .*TrivalComponentDefaultValues\.dunmere55\.swfdump\.good\.java' <<<"$out" ||
    fail "as3 did not fail at the hosted dump of TrivalComponentDefaultValues.ksa: $out"
echo "publish-suites-test: passed"
