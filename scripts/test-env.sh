# Sourced by the test scripts: a private PulseAudio server and an Xvfb display.
start_test_services() {
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export REEDWISE_TEST_RUNTIME="$XDG_RUNTIME_DIR"
  # Keep the user's own sound server and settings out of the test run.
  unset PULSE_SERVER
  export HOME="$XDG_RUNTIME_DIR/home"
  mkdir -p "$HOME"
  export XDG_CONFIG_HOME="$XDG_RUNTIME_DIR/config"

  pulseaudio -n --daemonize=yes --exit-idle-time=-1 --log-target=file:"$XDG_RUNTIME_DIR/pa.log" \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=out" \
    --load=module-always-sink
  local answered=""
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && { answered=1; break; }; sleep 0.05; done
  if [ -z "$answered" ]; then
    echo "test-env: the PulseAudio server did not start (log: $XDG_RUNTIME_DIR/pa.log)" >&2
    return 1
  fi
  pactl load-module module-remap-source master=out.monitor source_name=mic \
    source_properties=device.description=LoopMic >/dev/null
  pactl set-default-sink out
  pactl set-default-source mic
  export REEDWISE_TEST_SINK=out

  # A display whose lock or socket is left over (or in use) is skipped.
  local display=99
  while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
  done
  Xvfb ":${display}" -screen 0 1920x1080x24 -nolisten tcp >"$XDG_RUNTIME_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":${display}"
  local shown=""
  for _ in $(seq 100); do
    kill -0 "$XVFB_PID" 2>/dev/null || break
    [ -e "/tmp/.X11-unix/X${display}" ] && { shown=1; break; }
    sleep 0.05
  done
  if [ -z "$shown" ]; then
    echo "test-env: Xvfb did not start on :${display} (log: $XDG_RUNTIME_DIR/xvfb.log)" >&2
    return 1
  fi

  # A private session bus with the accessibility bus on it, for the screen-reader tests.
  # Programs join it only when their test sets QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(dbus-daemon --session --fork --print-address=1 \
    --print-pid=3 3>"$XDG_RUNTIME_DIR/dbus.pid")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$XDG_RUNTIME_DIR/atspi.log" 2>&1 &
  ATSPI_PID=$!
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && break
    sleep 0.05
  done
}

stop_test_services() {
  pactl exit >/dev/null 2>&1 || true
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
  if [ -n "${ATSPI_PID:-}" ]; then kill "$ATSPI_PID" 2>/dev/null || true; wait "$ATSPI_PID" 2>/dev/null || true; fi
  if [ -s "$REEDWISE_TEST_RUNTIME/dbus.pid" ]; then kill "$(cat "$REEDWISE_TEST_RUNTIME/dbus.pid")" 2>/dev/null || true; fi
  # Sessions of tests' own (tests/support/own_session.sh) that CTest killed at their time limit.
  if [ -f "$REEDWISE_TEST_RUNTIME/own-sessions" ]; then
    while read -r session; do rm -rf "$session"; done <"$REEDWISE_TEST_RUNTIME/own-sessions"
  fi
  rm -rf "$REEDWISE_TEST_RUNTIME"
}
