#!/usr/bin/env bash
# The application answers the peer program from another process: a ping of
# its status, its diagnostics listing a registered program, a script sent to it (which writes the Output panel to a file)
# and a quit, after which its endpoint files are gone.
# usage: end-to-end.sh KESTOPRO HARROWBY_PEER EXAMPLES_FOLDER
set -u
app=$1 peer=$2 examples=$3
work=$(mktemp -d /tmp/khbe2e.XXXXXX)
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
mkdir -m 700 "$work/run" "$work/home"
cp -r "$examples/Welcome" "$work/"
export XDG_RUNTIME_DIR=$work/run HOME=$work/home QT_QPA_PLATFORM=offscreen
unset XDG_DATA_HOME XDG_DATA_DIRS
"$peer" register peerapp-1.0 "$peer" || { echo "FAIL: not registered"; exit 1; }
"$app" "$work/Welcome/Welcome.xks" >"$work/app.log" 2>&1 &
pid=$!
fail() { echo "FAIL: $*"; cat "$work/app.log"; exit 1; }
status=""
for i in $(seq 1 150); do
    status=$("$peer" ping kesto-13.0 STATUS 1 2>/dev/null) && break
    sleep 0.2
done
case "$status" in IDLE|PUMPING) ;; *) fail "status answered '$status'" ;; esac
"$peer" ping kesto-13.0 DIAGNOSTICS 10 >"$work/diagnostics.txt"
head -1 "$work/diagnostics.txt" | grep -q "^Harrowby Diagnostics$" \
    || fail "the diagnostics are not the formatted report: $(head -3 "$work/diagnostics.txt")"
grep -qP "^\t\t\tpeerapp-1.0: $" "$work/diagnostics.txt" \
    || fail "the diagnostics do not list the registered peer"
"$peer" send kesto-13.0 "ks.outputPanel.trace(\"peer says hi\"); ks.outputPanel.save(\"file://$work/out.txt\")" 10 \
    || fail "the script was not taken"
for i in $(seq 1 100); do
    grep -q "peer says hi" "$work/out.txt" 2>/dev/null && break
    sleep 0.1
done
grep -q "peer says hi" "$work/out.txt" 2>/dev/null || fail "the line is not in the saved file"
"$peer" send kesto-13.0 "ks.quit(false);" 10 || fail "quit was not taken"
for i in $(seq 1 100); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
kill -0 $pid 2>/dev/null && fail "the application did not quit"
left=$(ls -A "$work/run/kestopro-harrowby" 2>/dev/null)
[ -z "$left" ] || fail "endpoint files left behind: $left"
echo "end to end: $status, script run, endpoints removed"
