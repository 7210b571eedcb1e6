#!/usr/bin/env bash
# The real program under the settings and single-instance faults, with figures printed:
#   tools/host_faults/run.sh [path/to/reedwise]     (default: build-rel/reedwise)
#   PARTS="2 3" tools/host_faults/run.sh           (only some of the parts below)
# 1. 20 start-and-quit cycles on a healthy settings file leave no set-aside copy; after a
#    damaged file is set aside, its copy is unchanged after 20 more cycles.
# 2. Time from start to the window with 50,000 keys (text values, and values QSettings reads
#    as lists) against 1 key, interleaved in one run (median of 9 each), and how soon SIGTERM
#    ends a start on the large file.
# 3. A listener that never answers, a directory in the socket's place, and a runtime directory
#    mounted read-only (needs unshare -m): each ends with exactly one usable window.
# Runs on its own Xvfb display and sound server (scripts/test-env.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=$(realpath "${1:-$root/build-rel/reedwise}")
source "$root/scripts/test-env.sh"
start_test_services
trap stop_test_services EXIT
export QT_QPA_PLATFORM=xcb
conf="$XDG_CONFIG_HOME/Reedwise/Reedwise.conf"
# Outside the runtime directory, which part 3 mounts read-only.
notes=$(mktemp -d)
mkdir -p "$(dirname "$conf")"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
windows() { xdotool search --onlyvisible --name '^Reedwise' 2>/dev/null | wc -l; }
# Starts the program, waits for its window and prints the milliseconds that took.
start_timed() {
  local t0 pid
  t0=$(now_ms)
  "$exe" >/dev/null 2>>"$notes/stderr.log" &
  pid=$!
  echo "$pid" >"$notes/pid"
  # xdotool's own --sync looks only every half second.
  for _ in $(seq 3000); do
    xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && break
    sleep 0.02
  done
  echo $(($(now_ms) - t0))
}
quit() { # SIGTERM quits normally: the window size is saved as at any quit.
  local pid
  pid=$(cat "$notes/pid")
  kill -TERM "$pid"
  # Not always this shell's child (start_timed may run in a subshell): wait for the pid itself.
  tail --pid="$pid" -f /dev/null
}
copies() { ls "$conf".damaged* 2>/dev/null | wc -l; }

parts=${PARTS:-1 2 3}
part() { [[ " $parts " == *" $1 "* ]]; }

if part 1; then
echo "== 1. start-and-quit cycles"
rm -f "$conf"*
for _ in $(seq 20); do start_timed >/dev/null; quit; done
echo "healthy file, 20 cycles: $(copies) set-aside copies; file: $(tr '\n' ' ' <"$conf")"
printf '[General]\nx="open\ndesktopWindowSize=500, 600\ntextZoom=1.25\n' >"$conf"
damaged=$(sha256sum <"$conf")
start_timed >/dev/null; quit
copy=$(ls "$conf".damaged*)
echo "damaged file: $(copies) copy after its start ($(basename "$copy"))"
for _ in $(seq 20); do start_timed >/dev/null; quit; done
echo "20 more cycles: $(copies) copies; the copy unchanged: $([ "$(sha256sum <"$copy")" = "$damaged" ] && echo yes || echo NO)"

fi

if part 2; then
echo "== 2. start with 50,000 keys against 1 key"
small="$notes/small.conf"
plain="$notes/plain.conf"
large="$notes/large.conf"
printf '[General]\ntextZoom=1\n' >"$small"
python3 - "$plain" "$large" <<'PY'
import sys
for path, value in ((sys.argv[1], "value{i}"), (sys.argv[2], "value {i}, with a list")):
    with open(path, "w") as f:
        f.write("[General]\ntextZoom=1\n")
        for i in range(49999):
            f.write(f"key{i:05d}={value.format(i=i)}\n")
PY
declare -a one texts lists
for _ in $(seq 9); do
  cp "$small" "$conf"; one+=("$(start_timed)"); quit
  cp "$plain" "$conf"; texts+=("$(start_timed)"); quit
  cp "$large" "$conf"; lists+=("$(start_timed)"); quit
done
median() { printf '%s\n' "$@" | sort -n | sed -n 5p; }
m1=$(median "${one[@]}"); m2=$(median "${texts[@]}"); m3=$(median "${lists[@]}")
echo "1 key:                    ${one[*]} ms, median $m1"
echo "50000 keys, text values:  ${texts[*]} ms, median $m2, ratio $(python3 -c "print(f'{$m2 / $m1:.2f}')")"
echo "50000 keys, list values:  ${lists[*]} ms, median $m3, ratio $(python3 -c "print(f'{$m3 / $m1:.2f}')")"
cp "$large" "$conf"
t0=$(now_ms); "$exe" 2>/dev/null & pid=$!; sleep 0.3; kill -TERM "$pid"; wait "$pid" || true
echo "SIGTERM 0.3 s into a 50000-key start: ended $(($(now_ms) - t0 - 300)) ms later"
rm -f "$conf"*

fi

if part 3; then
echo "== 3. single instance"
socket="$XDG_RUNTIME_DIR/io.github.reedwise.Reedwise.socket"
# A start killed before it could clean up leaves its socket behind.
rm -f "$socket"
: >"$notes/stderr.log"
python3 - "$socket" <<'PY' &
import socket, sys, time
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(8)
held = []
while True:
    c, _ = s.accept(); held.append(c)  # accepted, never answered
PY
listener=$!
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.05; done
ms=$(start_timed)
echo "unanswering listener: window after $ms ms, $(windows) window(s); stderr: $(cat "$notes/stderr.log")"
quit; kill "$listener"; wait "$listener" 2>/dev/null || true; rm -f "$socket"

two_starts() { # $1: label
  : >"$notes/stderr.log"
  start_timed >/dev/null
  local code=0
  timeout 30 "$exe" 2>>"$notes/stderr.log" || code=$?
  sleep 0.5
  echo "$1: second start exit $code, $(windows) window(s); stderr: '$(cat "$notes/stderr.log")'"
  quit
}
mkdir "$socket"
two_starts "directory in the socket's place"
echo "  the directory is still there: $([ -d "$socket" ] && echo yes || echo NO)"
rmdir "$socket"

export -f two_starts start_timed quit now_ms windows
export exe notes
unshare -m bash -c 'mount --bind "$XDG_RUNTIME_DIR" "$XDG_RUNTIME_DIR" &&
  mount -o remount,bind,ro "$XDG_RUNTIME_DIR" &&
  if touch "$XDG_RUNTIME_DIR/probe" 2>/dev/null; then echo "not read-only"; exit 1; fi &&
  two_starts "read-only runtime directory"'
fi
rm -rf "$notes"
