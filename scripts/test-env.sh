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
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  pactl load-module module-remap-source master=out.monitor source_name=mic \
    source_properties=device.description=LoopMic >/dev/null
  pactl set-default-sink out
  pactl set-default-source mic
  export REEDWISE_TEST_SINK=out

  local display=99
  while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
  Xvfb ":${display}" -screen 0 1920x1080x24 -nolisten tcp >"$XDG_RUNTIME_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":${display}"
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display}" ] && break; sleep 0.05; done
}

stop_test_services() {
  pactl exit >/dev/null 2>&1 || true
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$REEDWISE_TEST_RUNTIME"
}
