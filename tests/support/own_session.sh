#!/usr/bin/env bash
# own_session.sh COMMAND [ARG ...]
# Runs one end-to-end test in a desktop session of its own: an Xvfb screen, a session bus with
# the accessibility bus on it, and a PulseAudio server with the layout of scripts/test-env.sh
# (the null sink "out", and "mic" fed from its monitor). Tests run this way may run beside each
# other and beside the unit tests: no key, window or note of one reaches another.
# Every service is a child that ends with this script (also when CTest kills it at its time
# limit). The session's folder is short (socket paths hold 108 bytes, and tests nest folders
# under its temporary area); a run of scripts/test-env.sh removes those left behind by a kill.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: own_session.sh COMMAND [ARG ...]" >&2; exit 2; }

session=$(mktemp -d "${TMPDIR:-/tmp}/rw.XXXXXX")
chmod 700 "$session"
if [ -n "${REEDWISE_TEST_RUNTIME:-}" ]; then
    echo "$session" >>"$REEDWISE_TEST_RUNTIME/own-sessions"
fi
pids=()
stop() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$session"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

# Each service is started through setpriv, which turns into the service itself: a child of
# this script that is sent SIGTERM (and so tidies its sockets) when the script ends, however
# it ends.
child="setpriv --pdeathsig TERM"
# The service's log goes with the message, as the folder goes at the exit.
fail() {
    echo "own_session: $1" >&2
    cat "$session/$2" >&2 2>/dev/null || true
    exit 1
}

export XDG_RUNTIME_DIR="$session/runtime" HOME="$session/home"
export XDG_CONFIG_HOME="$session/config"
unset REEDWISE_TEST_RUNTIME
# A temporary area of its own too: the program clears other runs' folders there at its start,
# and tests count the folders that it makes.
export TMPDIR="$session/t"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"

# The screen names its free display number on the pipe once it accepts clients.
mkfifo "$session/display"
$child Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$session/display" \
    >"$session/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 number <"$session/display" || fail "Xvfb did not start" xvfb.log
export DISPLAY=":$number"

# The session bus prints its address once it listens.
mkfifo "$session/bus"
$child dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$session/bus" \
    >"$session/dbus.log" 2>&1 &
pids+=($!)
read -r -t 20 address <"$session/bus" || fail "the session bus did not start" dbus.log
export DBUS_SESSION_BUS_ADDRESS="$address"
# Not through setpriv: killed at once, it would leave its own bus behind; it ends by itself,
# taking that bus along, when the session bus goes.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$session/atspi.log" 2>&1 &
pids+=($!)
gdbus wait --session --timeout 20 org.a11y.Bus || fail "the accessibility bus did not start" atspi.log

# Named by its socket, so that neither the program nor pactl can reach another server. Off
# the session bus, as in scripts/test-env.sh: there it would hold the name that a sound server
# the test starts itself (tests/support/private_sound_server.h) must take.
export PULSE_SERVER="unix:$session/pulse"
$child env -u DBUS_SESSION_BUS_ADDRESS pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --log-target=file:"$session/pa.log" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$session/pulse" \
    --load="module-null-sink sink_name=out" --load=module-always-sink >"$session/pa.out" 2>&1 &
pids+=($!)
# PulseAudio tells no one when it is ready: ask it, briefly, within a bound.
for _ in $(seq 200); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "${pids[-1]}" 2>/dev/null || fail "PulseAudio did not start" pa.log
    sleep 0.05
done
pactl info >/dev/null 2>&1 || fail "PulseAudio did not answer" pa.log
pactl load-module module-remap-source master=out.monitor source_name=mic \
    source_properties=device.description=LoopMic >/dev/null
pactl set-default-sink out
pactl set-default-source mic
export REEDWISE_TEST_SINK=out

# Not exec: the services above must outlive the test and go after it.
status=0
$child "$@" || status=$?
exit "$status"
