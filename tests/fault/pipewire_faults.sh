#!/usr/bin/env bash
# The real voxira reading a 15-sentence file aloud through a private PipeWire
# (the daemon, WirePlumber and pipewire-pulse, as tests/e2e/pipewire.sh
# starts them) while its pieces fail, 4 s in: pipewire-pulse killed and
# started again 1 s later; the PipeWire daemon killed (WirePlumber goes with
# it) and both started again 1 s later; all of it killed for good. After a
# restart the whole text is heard (at least 97% of the voice's own voiced
# seconds), and speech goes on within 1 s of the sink's monitor recording
# again, whatever time WirePlumber takes to link the streams; each restart
# with the English voice and with espeak-ng's German. Gone for good,
# the run prints the error line once and exits 0; a run that starts then
# prints the two error lines at once.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
cd "$WORK"

fifteen_sentences >fifteen.txt

# Kills the processes $@, with the recorder and the silent stream, which end
# with their server anyway, and waits for them all.
kill_with_streams() {
  kill_and_reap "$@" "$RECORDER_PID" "$KEEP_AWAKE_PID"
}

start_pipewire_server

# what | the processes killed 4 s in | how they are brought back 1 s later
cases=(
  "pipewire-pulse killed, started again 1 s later|PIPEWIRE_PULSE_PID|start_pipewire_pulse"
  "PipeWire daemon killed, started again 1 s later|PIPEWIRE_PID WIREPLUMBER_PID|start_pipewire_daemon; wait_for_pipewire_sink; keep_sink_awake"
)
mapfile -t voices < <(restart_voices)
for voice in "${voices[@]}"; do
  use_voice "$voice" fifteen.txt
  for case in "${cases[@]}"; do
    IFS='|' read -r WHAT killed restart <<<"$case"
    WHAT="$VOICE: $WHAT"
    # A freshly restarted PipeWire now and then drops a new record stream
    # ("Stream error: Timeout") while WirePlumber links the graph again. That
    # is the recorder's fault, not voxira's, and the row runs once more; a
    # row whose recorder worked is judged as it stands.
    for attempt in 1 2; do
      pids=()
      for name in $killed; do pids+=("${!name}"); done
      # WirePlumber leaves on its own when the daemon goes.
      # shellcheck disable=SC2016 # expanded when the kill runs
      restart_row fifteen.txt 4 'kill_with_streams "${pids[@]}"' "$restart" && break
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
done
LAUNCH=()

# All of PipeWire killed for good: after the reconnection window the engine
# gives up, the one error line appears, and the run ends with 0.
WHAT="PipeWire killed for good"
start_recording "$WORK/before.raw"
start_voxira fifteen.txt
start=$(now)
wait_into_speech 4 || true
kill_with_streams "$PIPEWIRE_PULSE_PID" "$PIPEWIRE_PID" "$WIREPLUMBER_PID"
wait_voxira 60 "$start"
expect_engine_lost 45

# And a run that starts with PipeWire gone: the two error lines, at once.
WHAT="PipeWire gone at start"
run_bounded 20 "$VOXIRA" fifteen.txt
expect_no_engine 5
finish
