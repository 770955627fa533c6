# Shared by the fault tests. Builds on the end-to-end tests' helpers (a
# private PulseAudio server with a null sink, a recorder on its monitor, a
# work folder and verdicts, all cleaned up on exit), and adds a bounded run
# and one in the background.
# Source it with the paths of voxira and voxira-trace.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh" "$1"
TRACE=$(realpath "${2:?usage: $0 PATH-TO-VOXIRA PATH-TO-VOXIRA-TRACE}")

# Runs a command with stdin from the file $STDIN (default: nothing) and sets
# OUT, ERR (the last newline dropped), CODE and ELAPSED (seconds). A command
# still running after $1 seconds is killed, counts as a failure of $WHAT and
# leaves CODE at 124 or 137.
run_bounded() {
  local bound=$1 start
  shift
  start=$(date +%s.%N)
  CODE=0
  timeout --kill-after=2 "$bound" "$@" <"${STDIN:-/dev/null}" >"$WORK/out" 2>"$WORK/err" ||
    CODE=$?
  ELAPSED=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
  if ((CODE == 124 || CODE == 137)); then
    fail "${WHAT:-run}: still running after ${bound}s"
  fi
}

at_most() { awk -v s="$1" -v max="$2" 'BEGIN { exit !(s <= max) }'; }

# The number of VOXIRA's playback streams on the private server.
voxira_streams() { pactl list sink-inputs | grep -c 'application.name = "VOXIRA"' || true; }

# Starts voxira on its arguments in the background, with the default action
# for the signals that a non-interactive shell would have it ignore.
start_voxira() {
  env --default-signal=INT,TERM "$VOXIRA" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  VOXIRA_PID=$!
  PIDS+=("$VOXIRA_PID")
}

# Waits at most $1 seconds for the background voxira; sets CODE and ELAPSED
# (seconds since $2, a date +%s.%N).
wait_voxira() {
  local i
  for ((i = 0; i < $1 * 20; i++)); do
    kill -0 "$VOXIRA_PID" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$VOXIRA_PID" 2>/dev/null; then
    fail "$WHAT: still running after $1s"
    kill -KILL "$VOXIRA_PID"
  fi
  CODE=0
  wait "$VOXIRA_PID" || CODE=$?
  forget_pid "$VOXIRA_PID"
  ELAPSED=$(awk -v a="$2" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
}
