#!/usr/bin/env bash
# The real voxira reading a 15-sentence file aloud through a private PipeWire
# (the daemon, WirePlumber and pipewire-pulse, as tests/e2e/pipewire.sh
# starts them) while its pieces fail, 4 s in: pipewire-pulse killed and
# started again 1 s later; the PipeWire daemon killed (WirePlumber goes with
# it) and both started again 1 s later; all of it killed for good. After a
# restart the whole text is heard (at least 97% of espeak-ng's voiced
# seconds), and speech goes on within 1 s of the sink's monitor recording
# again, whatever time WirePlumber takes to link the streams. Gone for good,
# the run prints the error line once and exits 0; a run that starts then
# prints the two error lines at once.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../e2e/audio_frames.sh"
cd "$WORK"

make_fifteen_sentences

# Kills the processes $@, with the recorder and the silent stream, which end
# with their server anyway, and waits for them all.
kill_and_reap() {
  local pid
  kill -KILL "$@" "$RECORDER_PID" "$KEEP_AWAKE_PID" 2>/dev/null || true
  for pid in "$@" "$RECORDER_PID" "$KEEP_AWAKE_PID"; do
    { wait "$pid" || true; } 2>/dev/null
    forget_pid "$pid"
  done
}

start_pipewire_server

# what | the processes killed 4 s in | how they are brought back 1 s later
cases=(
  "pipewire-pulse killed, started again 1 s later|PIPEWIRE_PULSE_PID|start_pipewire_pulse"
  "PipeWire daemon killed, started again 1 s later|PIPEWIRE_PID WIREPLUMBER_PID|start_pipewire_daemon; wait_for_pipewire_sink; keep_sink_awake"
)
# Starts recording the restarted sink into $1, as start_recording does, but
# answers 1 instead of ending the test when the recorder gets no samples
# within 5 s; its messages go to $WORK/recorder.log.
record_restarted_sink() {
  RECORDING=$1
  : >"$WORK/recorder.log"
  parec -d null.monitor --raw --format=s16le --rate="$RATE" --channels=1 \
    --latency-msec=20 >"$RECORDING" 2>"$WORK/recorder.log" &
  RECORDER_PID=$!
  PIDS+=("$RECORDER_PID")
  local i
  for ((i = 0; i < 100; i++)); do
    if [[ -s "$RECORDING" ]]; then return 0; fi
    sleep 0.05
  done
  return 1
}

for case in "${cases[@]}"; do
  IFS='|' read -r WHAT killed restart <<<"$case"
  # A freshly restarted PipeWire now and then drops a new record stream
  # ("Stream error: Timeout") while WirePlumber links the graph again. That
  # is the recorder's fault, not voxira's, and the row runs once more; a
  # row whose recorder worked is judged as it stands.
  for attempt in 1 2; do
    pids=()
    for name in $killed; do pids+=("${!name}"); done
    start_recording "$WORK/before.raw"
    start_voxira fifteen.txt
    start=$(date +%s.%N)
    sleep 4
    # WirePlumber leaves on its own when the daemon goes.
    kill_and_reap "${pids[@]}"
    sleep 1
    eval "$restart"
    recorded=yes
    record_restarted_sink "$WORK/after.raw" || recorded=no
    wait_voxira 90 "$start"
    kill -0 "$RECORDER_PID" 2>/dev/null || recorded=no
    stop_recording
    grep -qi error "$WORK/recorder.log" && recorded=no
    [[ "$recorded" == yes ]] && break
    echo "note: $WHAT: the recorder failed after the restart ($(tr '\n' ' ' <"$WORK/recorder.log")), attempt $attempt"
  done
  resumed=$(leading_silence "$WORK/after.raw")
  expect_whole_text "$WORK/before.raw" "$WORK/after.raw"
  if at_most "$resumed" 1; then
    pass "$WHAT: speech went on ${resumed}s after the sink played again"
  else
    fail "$WHAT: speech went on only ${resumed}s after the sink played again"
  fi
done

# All of PipeWire killed for good: after the reconnection window the engine
# gives up, the one error line appears, and the run ends with 0.
WHAT="PipeWire killed for good"
start_recording "$WORK/before.raw"
start_voxira fifteen.txt
start=$(date +%s.%N)
sleep 4
kill_and_reap "$PIPEWIRE_PULSE_PID" "$PIPEWIRE_PID" "$WIREPLUMBER_PID"
wait_voxira 60 "$start"
before=$FAILURES
[[ "$CODE" == 0 && -z "$OUT" ]] || fail "$WHAT: exit code $CODE, printed '$OUT'"
[[ "$ERR" == "VOXIRA ERROR: Speech engine failed to initialize!" ]] || fail "$WHAT: stderr '$ERR'"
at_most "$ELAPSED" 45 || fail "$WHAT: took ${ELAPSED}s"
((FAILURES > before)) || pass "$WHAT: the error line once, ended after ${ELAPSED}s"

# And a run that starts with PipeWire gone: the two error lines, at once.
WHAT="PipeWire gone at start"
run_bounded 20 "$VOXIRA" fifteen.txt
want=$'VOXIRA ERROR: Speech engine failed to initialize!\nVOXIRA ERROR: Error: no compatible speech engine found.'
[[ "$ERR" == "$want" ]] || fail "$WHAT: stderr '$ERR'"
[[ -z "$OUT" && "$CODE" == 0 ]] || fail "$WHAT: exit code $CODE, stdout '$OUT'"
at_most "$ELAPSED" 5 || fail "$WHAT: took ${ELAPSED}s"
pass "$WHAT: the two error lines, ended after ${ELAPSED}s"
finish
