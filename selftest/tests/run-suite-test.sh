#!/usr/bin/env bash
# Checks run-suite's verdict on programs that stand for the application:
# each row is a program's behaviour, the expected exit status and the
# expected summary line (and the number of cases the suite has, if any).
set -u
here=$(cd "$(dirname "$0")" && pwd)
runsuite="$here/../run-suite"
work=$(mktemp -d) || exit 2
trap 'rm -rf -- "$work"' EXIT
failures=0
export OLDHOME="$HOME"
row() {
    local name=$1 body=$2 want_status=$3 want_summary=$4 cases=${5:-}
    printf '#!/usr/bin/env bash\n%s\n' "$body" >"$work/$name"
    chmod +x "$work/$name"
    local out status
    out=$(KESTO_SUITE_TIMEOUT=2 "$runsuite" "$work/$name" /media suite $cases 2>/dev/null)
    status=$?
    if [ "$status" -ne "$want_status" ] || [ "$(tail -n 1 <<<"$out")" != "$want_summary" ]; then
        echo "FAIL $name: status $status, output: $out" >&2
        failures=$((failures + 1))
    fi
}
row clean 'echo "PASS suite/a"; echo "PASS suite/b"; echo noise >&2; echo 0 >&2' 0 "2 passed, 0 failed"
row failed 'echo "PASS suite/a"; echo "FAIL suite/b: x"; echo "FAIL suite/c: y"; echo 2 >&2; exit 1' 1 "1 passed, 2 failed"
row nocount 'echo "PASS suite/a"; echo "FAIL suite/b: crash"; kill -SEGV $$' 1 "1 passed, 1 failed"
row noise_last 'echo 0 >&2; echo "late message" >&2' 1 "0 passed, 0 failed"
row hangs 'echo "PASS suite/a"; sleep 30' 1 "1 passed, 0 failed"
row arguments '[ "$1 $2 $3" = "UnitTest -path /media" ] && [ "$4" = suite ] && [ "$QT_QPA_PLATFORM" = offscreen ] && echo "PASS suite/a" && echo 0 >&2' 0 "1 passed, 0 failed"
row empty 'echo 0 >&2' 1 "0 passed, 0 failed"
# As a user runs it: an empty home of its own and none of the caller's
# configuration folders, whatever the caller's environment holds.
export KESTO_HOME_ROOT=/caller/home XDG_CONFIG_HOME=/caller/config XDG_DATA_HOME=/caller/data KESTO_APP_DIR=/caller/app
row as_a_user '[ -z "${KESTO_HOME_ROOT:-}${XDG_CONFIG_HOME:-}${XDG_DATA_HOME:-}${KESTO_APP_DIR:-}" ] && [ -d "$HOME" ] && [ -z "$(ls -A "$HOME")" ] && [ "$HOME" != "$OLDHOME" ] && echo "PASS suite/a" && echo 0 >&2' 0 "1 passed, 0 failed"
unset KESTO_HOME_ROOT XDG_CONFIG_HOME XDG_DATA_HOME KESTO_APP_DIR
row all_cases 'echo "PASS suite/a"; echo "PASS suite/b"; echo 0 >&2' 0 "2 passed, 0 failed" 2
row a_case_short 'echo "PASS suite/a"; echo 0 >&2' 1 "1 passed, 0 failed" 2
row a_case_more 'echo "PASS suite/a"; echo "PASS suite/b"; echo "PASS suite/c"; echo 0 >&2' 1 "3 passed, 0 failed" 2
exit $((failures > 0))
