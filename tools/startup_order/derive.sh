#!/usr/bin/env bash
# Derives startup-functions.txt: the program's functions that run from the start to the first
# uncovered frame of the main screen, as the Release build's start-up bench program and the
# program itself run them under callgrind (every function that executed, not a sample). The Release link puts them first
# in the program's text. Run it after changes to what the start does, and commit the list.
#   tools/startup_order/derive.sh [release-build-folder]   (default: build-rel; built with
#   -DREEDWISE_BENCH=ON; needs valgrind and xdotool)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-rel}
program=$build/bench/ui/startup_reedwise
list=$root/tools/startup_order/startup-functions.txt
[ -x "$program" ] || { echo "no $program: build the Release tree with -DREEDWISE_BENCH=ON" >&2; exit 1; }

source "$root/scripts/test-env.sh"
scratch=$(mktemp -d)
trap 'stop_test_services; rm -rf "$scratch"' EXIT
start_test_services

# Runs PROGRAM under callgrind until READY says the start is over, dumps the profile there (the
# program's quitting is not part of the start), ends the program and lists the functions of it
# that ran.
profile_start() { # name program ready-check [program arguments]
    local name=$1 program=$2 ready=$3
    shift 3
    coproc RUN { exec valgrind --tool=callgrind --demangle=no --dump-instr=no \
        --callgrind-out-file="$scratch/$name" "$program" "$@" 2>"$scratch/$name.log"; }
    local pid=$RUN_PID
    if ! "$ready" "$pid" "${RUN[0]}"; then
        echo "$program ended before its start was over (log: $scratch/$name.log)" >&2
        cat "$scratch/$name.log" >&2
        exit 1
    fi
    callgrind_control --dump "$pid" >/dev/null 2>&1
    # The dump is written by the program's own thread: wait until it is complete.
    for _ in $(seq 100); do
        grep -q '^totals:' "$scratch/$name.1" 2>/dev/null && break
        sleep 0.1
    done
    kill "$pid"
    wait "$pid" || true
    python3 "$root/tools/startup_order/hot_functions.py" "$scratch/$name.1" "$(basename "$program")" \
        >"$scratch/$name.functions"
}

# The bench program prints "uncovered" once the first frame without the splash is on screen.
printed_uncovered() {
    local line
    while read -r line <&"$2"; do
        [ "$line" = uncovered ] && return 0
    done
    return 1
}

# The program itself prints nothing: its start is over once it has been idle (no basic block
# executed) for two seconds after its window appeared; the splash's hold is shorter.
went_idle() {
    local pid=$1 before="" now
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 1
        xdotool search --name '^Reedwise$' >/dev/null 2>&1 || continue
        now=$(callgrind_control -s "$pid" 2>/dev/null | grep -o 'executed [0-9,]*' | head -1)
        [ -n "$now" ] && [ "$now" = "$before" ] && sleep 1 &&
            [ "$now" = "$(callgrind_control -s "$pid" 2>/dev/null |
                grep -o 'executed [0-9,]*' | head -1)" ] && return 0
        before=$now
    done
    return 1
}

# Runs PROGRAM under callgrind to its end and lists the functions of it that ran.
profile_run() { # name program [program arguments]
    local name=$1 program=$2
    shift 2
    valgrind --tool=callgrind --demangle=no --dump-instr=no --callgrind-out-file="$scratch/$name" \
        "$program" "$@" >/dev/null 2>"$scratch/$name.log"
    python3 "$root/tools/startup_order/hot_functions.py" "$scratch/$name" "$(basename "$program")" \
        >"$scratch/$name.functions"
}

# A start without a settings file, then with one, which runs other code: a start that quits
# by itself (not ended under the profiler) has written it.
profile_start first "$program" printed_uncovered --stay
"$program" >/dev/null
profile_start bench "$program" printed_uncovered --stay
# The bench program's quitting right after its first uncovered frame: the start-up bench takes
# the peak of the whole run, so what the quitting runs lies with the start too.
profile_run quitting "$program"
profile_start program "$build/reedwise" went_idle
# Both binaries link the same code; each picks its own names from the one list.
sort -u "$scratch"/*.functions >"$list"
echo "$(wc -l <"$list") functions in $list"
