# shellcheck shell=bash
# A private sound server with a null sink named "null": PulseAudio, or
# PipeWire with its pulse server. Its messages go to $WORK/server.log; its
# processes are listed for harness_end (tests/lib/harness.sh, which also has
# wait_until and kill_and_reap). Each function returns 1, after saying why on
# stderr, when the server does not come up.

# Starts PulseAudio on the socket SERVER_SOCKET (which PULSE_SERVER names),
# and a silent stream that keeps its sink running. Sets SERVER_PID.
start_server() {
  pulseaudio -n --daemonize=no --system=no --use-pid-file=no --disallow-exit \
    --exit-idle-time=-1 --disable-shm=yes --realtime=no --high-priority=no \
    -L "module-null-sink sink_name=null" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$SERVER_SOCKET" \
    >>"$WORK/server.log" 2>&1 &
  SERVER_PID=$!
  track_pid "$SERVER_PID"
  if ! wait_until 20 server_answers; then
    cat "$WORK/server.log" >&2
    echo "the PulseAudio server did not start" >&2
    return 1
  fi
  keep_sink_awake
}

# True once the server at PULSE_SERVER answers.
server_answers() {
  pactl info >/dev/null 2>&1
}

# True while the null sink plays, as a stream keeps it doing.
sink_running() {
  pactl list short sinks 2>/dev/null | awk '$2 == "null" && $NF == "RUNNING" { found = 1 }
    END { exit !found }'
}

# Plays silence into the sink for as long as the server lives, and returns
# once the sink runs: an idle null sink takes a second or two to wake up for
# a new stream, which would blur every measurement, and its monitor keeps
# the clock's pace only while something plays. A server that has just
# started again may drop the first stream ("Input/Output error"): then
# another one is started, five at most. Sets KEEP_AWAKE_PID.
keep_sink_awake() {
  local attempt
  for ((attempt = 1; ; attempt++)); do
    pacat --latency-msec=10 --raw /dev/zero 2>>"$WORK/keep-awake.log" &
    KEEP_AWAKE_PID=$!
    track_pid "$KEEP_AWAKE_PID"
    if wait_until 20 keep_awake_settled && kill -0 "$KEEP_AWAKE_PID" 2>/dev/null; then
      return 0
    fi
    kill_and_reap "$KEEP_AWAKE_PID"
    if ((attempt == 5)); then
      cat "$WORK/keep-awake.log" >&2
      echo "the silent stream did not start the null sink" >&2
      return 1
    fi
  done
}

# True once the silent stream runs the sink, or has ended.
keep_awake_settled() {
  sink_running || ! kill -0 "$KEEP_AWAKE_PID" 2>/dev/null
}

# Kills the server at once, with the processes $@ that end with it (its
# recorder, say), and waits for them all.
kill_server() {
  kill_and_reap "$SERVER_PID" "$@"
}

# Starts PipeWire instead: pipewire with a null sink of its own, the
# WirePlumber session manager (which links streams to that sink) and
# pipewire-pulse. A private D-Bus session bus stands in for the session that
# WirePlumber expects, and its device monitors stay off, so that nothing but
# the null sink exists whatever sound hardware the machine has. Points
# PULSE_SERVER at pipewire-pulse.
start_pipewire_server() {
  export XDG_CONFIG_HOME="$WORK/config"
  mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d" "$XDG_CONFIG_HOME/wireplumber/main.lua.d"
  cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/null-sink.conf" <<'CONF'
context.objects = [
  { factory = adapter
    args = {
      factory.name     = support.null-audio-sink
      node.name        = "null"
      node.description = "Null sink"
      media.class      = "Audio/Sink"
      audio.position   = [ MONO ]
      audio.rate       = 22050
      monitor.channel-volumes = true
    }
  }
]
CONF
  printf '%s\n' 'alsa_monitor.enabled = false' 'v4l2_monitor.enabled = false' \
    'libcamera_monitor.enabled = false' >"$XDG_CONFIG_HOME/wireplumber/main.lua.d/51-null-only.lua"
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$WORK/run/bus" \
    >>"$WORK/server.log" 2>&1 &
  track_pid "$!"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/run/bus"
  if ! wait_until 20 test -S "$WORK/run/bus"; then
    cat "$WORK/server.log" >&2
    echo "the D-Bus session bus did not start" >&2
    return 1
  fi
  start_pipewire_daemon
  # pipewire-pulse listens in the runtime folder, at pulse/native.
  SERVER_SOCKET="$XDG_RUNTIME_DIR/pulse/native"
  export PULSE_SERVER="unix:$SERVER_SOCKET"
  start_pipewire_pulse
}

# The two halves of start_pipewire_server, which the fault tests also use to
# bring back what they killed. The daemon and its session manager: sets
# PIPEWIRE_PID and WIREPLUMBER_PID.
start_pipewire_daemon() {
  pipewire >>"$WORK/server.log" 2>&1 &
  PIPEWIRE_PID=$!
  wireplumber >>"$WORK/server.log" 2>&1 &
  WIREPLUMBER_PID=$!
  track_pid "$PIPEWIRE_PID"
  track_pid "$WIREPLUMBER_PID"
}

# The pulse server, once it offers the null sink, and the silence that keeps
# the sink running: sets PIPEWIRE_PULSE_PID, and SERVER_PID to the same.
start_pipewire_pulse() {
  pipewire-pulse >>"$WORK/server.log" 2>&1 &
  PIPEWIRE_PULSE_PID=$!
  SERVER_PID=$PIPEWIRE_PULSE_PID
  track_pid "$PIPEWIRE_PULSE_PID"
  wait_for_pipewire_sink && keep_sink_awake
}

# Returns once the pulse server offers PipeWire's null sink.
wait_for_pipewire_sink() {
  if ! wait_until 20 pipewire_sink_offered; then
    cat "$WORK/server.log" >&2
    echo "PipeWire's pulse server did not offer its null sink" >&2
    return 1
  fi
}

# True once the pulse server lists the null sink.
pipewire_sink_offered() {
  pactl list short sinks 2>/dev/null | awk '$2 == "null" { found = 1 } END { exit !found }'
}
