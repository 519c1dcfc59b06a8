#!/usr/bin/env bash
# usage: vrex-suite-test.sh PROGRAM MEDIA PEER
# The suite "vrex" with the tests' debug player PEER as the program's debug
# player (the "Players/Debug" program beside the program's folder, on a port
# of the run's own), playing
# the run of each movie written beside it (ActionScriptKSA/Boids/Boids.scenario,
# Debugger/Frame1Stop.scenario, Debugger/Frame1Layers.scenario). The media is copied first: Debug Movie
# publishes beside the document.
set -u
if [ $# -ne 3 ]; then
    echo "usage: vrex-suite-test.sh PROGRAM MEDIA PEER" >&2
    exit 2
fi
program=$1 media=$2 peer=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kesto-vrex.XXXXXX") || exit 2
# The sessions wait for the player on a port of the run's own (the
# program's 7935 may be held by another run or program): a loopback port a
# helper keeps bound, not listening, while the run lasts (the service's
# socket, set to reuse addresses, listens there), named to the program's
# debugger service by its Java option and to the player.
coproc KEEPER { exec python3 -c '
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1], flush=True)
sys.stdin.read()'; }
keeper=$KEEPER_PID
trap 'kill "$keeper" 2>/dev/null; rm -rf -- "$scratch"' EXIT
port=""
read -r port <&"${KEEPER[0]}"
if ! [[ "$port" =~ ^[0-9]+$ ]]; then
    echo "vrex-suite-test: no free port for the player" >&2
    exit 2
fi
mkdir -p "$scratch/media/ActionScriptKSA" "$scratch/home/app/Common/Configuration" "$scratch/home/Players/Debug"
cp -R "$media/ActionScriptKSA/Boids" "$scratch/media/ActionScriptKSA/"
cp -R "$media/Debugger" "$scratch/media/"
ln -s "$peer" "$scratch/home/Players/Debug/Kesto Player Debugger.app"
config="$(cd "$(dirname -- "$program")" && pwd)/Common/Configuration"
for item in "ActionScript 3.0" Players StagePlayer.swf Workspace "$config"/*Lib.so; do
    item=${item##*/}
    [ -e "$config/$item" ] && ln -s "$config/$item" "$scratch/home/app/Common/Configuration/$item"
done
KESTO_HOME_ROOT="$scratch/home" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
XDG_RUNTIME_DIR="$scratch" QT_QPA_PLATFORM=offscreen KESTO_DEBUG_PEER_PORT="$port" \
JAVA_TOOL_OPTIONS="${JAVA_TOOL_OPTIONS:+$JAVA_TOOL_OPTIONS }-Dcom.corvane.authoring.debug.playerPort=$port" \
    timeout --kill-after=10 "${KESTO_SUITE_TIMEOUT:-600}" \
    "$program" UnitTest -path "$scratch/media" vrex >"$scratch/out" 2>"$scratch/err" </dev/null
status=$?
cat "$scratch/out"
passed=$(grep -c '^PASS ' "$scratch/out")
last=$(tail -n 1 "$scratch/err")
if ! [[ "$last" =~ ^[0-9]+$ ]]; then
    cat "$scratch/err" >&2
    echo "vrex-suite-test: no failure count (exit status $status)" >&2
    exit 1
fi
echo "$passed passed, $last failed"
if [ "$last" -gt 0 ] || [ "$passed" -eq 0 ]; then
    grep '^FAIL ' "$scratch/out" >&2
    tail -20 "$scratch/err" >&2
    exit 1
fi
exit 0
