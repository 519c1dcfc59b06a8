#!/usr/bin/env bash
# A registered program is launched by the peer program: it starts with the
# name it was given and holds the parameters, line feed and quote included,
# exactly as they were sent.
# usage: launch-end-to-end.sh HARROWBY_PEER
set -u
peer=$1
work=$(mktemp -d /tmp/khbl2e.XXXXXX)
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
mkdir -m 700 "$work/run" "$work/home"
export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_DATA_DIRS=$work/none
fail() { echo "FAIL: $*"; exit 1; }
"$peer" register peerapp-1.0 "$peer" || fail "not registered"
"$peer" launch peerapp-1.0 $'-x 1 ");\nquit();' >"$work/out" </dev/null || fail "not launched"
pid=$(head -n 1 "$work/out")
status=""
for i in $(seq 1 100); do
    status=$("$peer" ping peerapp-1.0 STATUS 1 2>/dev/null) && break
    sleep 0.1
done
case "$status" in IDLE|PUMPING) ;; *) fail "status answered '$status'" ;; esac
want=$'-specifier peerapp-1.0 -nostartupscreen -x 1 ");\nquit();'
got=$(sed -n '2,$p' "$work/out")
[ "$got" = "received ${#want} bytes:$want" ] || fail "parameters arrived as '$got'"
echo "launch end to end: $status, parameters kept, pid $pid"
