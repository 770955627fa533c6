# Shared by the end-to-end tests: a private PulseAudio server with a null sink,
# a recorder on that sink's monitor, and measurements of what it recorded.
# Source it, then call start_server; everything started here is stopped by an
# EXIT trap, whether the test passes or not.
#
# Recordings are raw 16-bit mono at 22050 Hz, espeak-ng's own format, so that
# VOXIRA's output and espeak-ng's reference WAV files are measured alike.

set -euo pipefail

RATE=22050
RAW=(-t raw -r "$RATE" -e signed-integer -b 16 -c 1)

WORK=$(mktemp -d "${TMPDIR:-/tmp}/voxira-e2e.XXXXXX")
# A test may run VOXIRA as another user, who must reach the server's socket.
chmod 755 "$WORK"
mkdir -p "$WORK/run" "$WORK/home"
chmod 755 "$WORK/run"
export HOME="$WORK/home"
export XDG_RUNTIME_DIR="$WORK/run"
export PULSE_RUNTIME_PATH="$WORK/run/pulse"
# A test may put the server's socket elsewhere: set SERVER_SOCKET and
# PULSE_SERVER to match before start_server.
SERVER_SOCKET="$WORK/run/native"
export PULSE_SERVER="unix:$SERVER_SOCKET"
# VOXIRA speaks in the language of the locale: English, as espeak-ng does by
# default, unless a test says otherwise. The C locale also keeps the decimal
# points of the measurements below.
for variable in $(compgen -v LC_) LANGUAGE; do unset "$variable"; done
export LANG=C.UTF-8
# Only the private server is reached: no ALSA device either, whatever sound
# hardware the machine has.
printf '' >"$WORK/alsa.conf"
export ALSA_CONFIG_PATH="$WORK/alsa.conf"

PIDS=()
FAILURES=0

# Takes a process that has been waited for off the list that cleanup stops,
# so that its number, free for reuse, is not signalled later.
forget_pid() {
  local kept=() pid
  for pid in "${PIDS[@]}"; do
    [[ "$pid" == "$1" ]] || kept+=("$pid")
  done
  PIDS=("${kept[@]}")
}

cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do
    kill -CONT "$pid" 2>/dev/null || true
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}

pass() { echo "ok: $*"; }

# Ends the test with the verdict of the checks made.
finish() {
  if ((FAILURES)); then
    echo "$FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# Starts the server and a silent stream that keeps its sink running: an idle
# null sink takes a second or two to wake up for a new stream, which would
# blur every measurement.
start_server() {
  pulseaudio -n --daemonize=no --system=no --use-pid-file=no --disallow-exit \
    --exit-idle-time=-1 --disable-shm=yes --realtime=no --high-priority=no \
    -L "module-null-sink sink_name=null" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$SERVER_SOCKET" \
    >"$WORK/server.log" 2>&1 &
  SERVER_PID=$!
  PIDS+=("$SERVER_PID")
  local i
  for ((i = 0; i < 100; i++)); do
    if pactl info >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  if ! pactl info >/dev/null 2>&1; then
    cat "$WORK/server.log" >&2
    echo "the PulseAudio server did not start" >&2
    exit 1
  fi
  keep_sink_awake
}

# Plays silence into the sink for as long as the server lives (see
# start_server). Sets KEEP_AWAKE_PID.
keep_sink_awake() {
  pacat --latency-msec=10 --raw /dev/zero 2>>"$WORK/keep-awake.log" &
  KEEP_AWAKE_PID=$!
  PIDS+=("$KEEP_AWAKE_PID")
}

# Starts PipeWire instead, for the tests that run against it: pipewire with a null sink of its own, the
# WirePlumber session manager (which links streams to that sink) and
# pipewire-pulse. A private D-Bus session bus stands in for the session that
# WirePlumber expects, and its device monitors stay off, so that nothing but
# the null sink exists whatever sound hardware the machine has.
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
    >"$WORK/server.log" 2>&1 &
  PIDS+=("$!")
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/run/bus"
  local i
  for ((i = 0; i < 100; i++)); do
    [[ -S "$WORK/run/bus" ]] && break
    sleep 0.05
  done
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
  PIDS+=("$PIPEWIRE_PID" "$WIREPLUMBER_PID")
}

# The pulse server, once it offers the null sink, and the silence that keeps
# the sink running: sets PIPEWIRE_PULSE_PID, and SERVER_PID to the same.
start_pipewire_pulse() {
  pipewire-pulse >>"$WORK/server.log" 2>&1 &
  PIPEWIRE_PULSE_PID=$!
  SERVER_PID=$PIPEWIRE_PULSE_PID
  PIDS+=("$PIPEWIRE_PULSE_PID")
  wait_for_pipewire_sink
  keep_sink_awake
}

# Returns once the pulse server offers PipeWire's null sink.
wait_for_pipewire_sink() {
  local i
  for ((i = 0; i < 100; i++)); do
    if pactl list short sinks 2>/dev/null | grep -q null; then return 0; fi
    sleep 0.1
  done
  cat "$WORK/server.log" >&2
  echo "PipeWire's pulse server did not offer its null sink" >&2
  exit 1
}

# Starts recording the sink's monitor into $1 and returns once samples arrive.
start_recording() {
  RECORDING=$1
  parec -d null.monitor --raw --format=s16le --rate="$RATE" --channels=1 \
    --latency-msec=20 >"$RECORDING" &
  RECORDER_PID=$!
  PIDS+=("$RECORDER_PID")
  local i
  for ((i = 0; i < 100; i++)); do
    if [[ -s "$RECORDING" ]]; then return 0; fi
    sleep 0.05
  done
  echo "the recorder got no samples" >&2
  exit 1
}

# Stops the recorder once the last played audio has reached it.
stop_recording() {
  sleep 0.5
  kill -TERM "$RECORDER_PID" 2>/dev/null || true
  wait "$RECORDER_PID" 2>/dev/null || true
  forget_pid "$RECORDER_PID"
}

# Seconds from the first to the last sound in a recording or WAV file ($1;
# raw when it ends in .raw), 0 when it holds nothing but silence.
speech_seconds() {
  local input=("$1")
  [[ "$1" == *.raw ]] && input=("${RAW[@]}" "$1")
  sox "${input[@]}" -t wav "$WORK/trimmed.wav" \
    silence 1 0.01 1% reverse silence 1 0.01 1% reverse
  soxi -D "$WORK/trimmed.wav"
}

# Seconds of silence at the start of a recording $1, all of it when it holds
# nothing else.
leading_silence() {
  sox "${RAW[@]}" "$1" -t wav "$WORK/trimmed.wav" silence 1 0.01 1%
  awk -v all="$(sox "${RAW[@]}" "$1" -n stat 2>&1 | awk '/^Length/ {print $3}')" \
    -v rest="$(soxi -D "$WORK/trimmed.wav")" 'BEGIN { printf "%.3f", all - rest }'
}

# The loudest sample of a recording $1, from 0 to 1.
peak_level() {
  sox "${RAW[@]}" "$1" -n stat 2>&1 | awk '/^Maximum amplitude/ {print $3}'
}

# Seconds of speech in espeak-ng's own reading of the text in file $1.
espeak_seconds() {
  espeak-ng -w "$WORK/reference.wav" -f "$1"
  speech_seconds "$WORK/reference.wav"
}

# True when $1 lies within $3 to $4 times $2.
within_ratio() {
  awk -v a="$1" -v b="$2" -v lo="$3" -v hi="$4" 'BEGIN { exit !(b > 0 && a >= lo * b && a <= hi * b) }'
}

# Runs VOXIRA with the given arguments while recording, behind the command
# prefix in the LAUNCH array (another user, another environment); sets OUT,
# ERR, CODE, ELAPSED (seconds the run took), SPOKEN (seconds of speech
# recorded) and PEAK.
LAUNCH=()
run_recorded() {
  start_recording "$WORK/recording.raw"
  CODE=0
  local start
  start=$(date +%s.%N)
  "${LAUNCH[@]}" "$VOXIRA" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" || CODE=$?
  ELAPSED=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
  stop_recording
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
  SPOKEN=$(speech_seconds "$WORK/recording.raw")
  PEAK=$(peak_level "$WORK/recording.raw")
}

VOXIRA=${1:?usage: $0 PATH-TO-VOXIRA}
VOXIRA=$(realpath "$VOXIRA")

# After run_recorded: the run printed nothing, exited 0 and spoke about as
# long as espeak-ng reads the same text (WANT seconds): from LO to HI times
# that, 0.7 to 1.4 unless given.
#   expect_spoken_like LABEL WANT [LO HI]
expect_spoken_like() {
  local label=$1 want=$2 lo=${3:-0.7} hi=${4:-1.4}
  [[ -z "$OUT$ERR" ]] || fail "$label: printed '$OUT$ERR'"
  [[ "$CODE" == 0 ]] || fail "$label: exit code $CODE"
  if within_ratio "$SPOKEN" "$want" "$lo" "$hi"; then
    pass "$label: ${SPOKEN}s of speech, espeak-ng ${want}s"
  else
    fail "$label: ${SPOKEN}s of speech where espeak-ng takes ${want}s"
  fi
}
