#!/usr/bin/env bash
# One long chunk (600 bytes, no sentence end: about 40 s of speech) read
# aloud while the sound server fails, against PulseAudio or PipeWire's pulse
# server ($3: pulseaudio or pipewire).
# - The server killed for good 5 s in: the engine gives the text up at the end
#   of its reconnection window, so the run ends within 45 s of the kill, with
#   the one error line and exit code 0, however long the chunk.
# - The server killed 20 s in and back 1 s later: the chunk goes on from the
#   clause that was playing. At least 97% of it is heard (voiced seconds
#   against espeak-ng's own reading) and at most 5 s of it twice.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../e2e/audio_frames.sh"
SERVER_KIND=${3:?usage: $0 PATH-TO-VOXIRA PATH-TO-VOXIRA-TRACE pulseaudio|pipewire}
cd "$WORK"

case "$SERVER_KIND" in
  pulseaudio) start_server ;;
  pipewire) start_pipewire_server ;;
  *)
    echo "unknown sound server '$SERVER_KIND'" >&2
    exit 2
    ;;
esac

# Starts the server again after a kill: the whole PulseAudio server, or
# PipeWire's pulse server (PipeWire itself and its null sink live on).
restart_server() {
  if [[ "$SERVER_KIND" == pipewire ]]; then
    start_pipewire_pulse
  else
    start_server
  fi
}

# Kills the server voxira talks to, and with it the recorder $1 (when given),
# which is connected to it.
kill_server() {
  kill -KILL "$SERVER_PID"
  { wait "$SERVER_PID" ${1:+"$1"} || true; } 2>/dev/null
  forget_pid "$SERVER_PID"
  [[ -z "${1:-}" ]] || forget_pid "$1"
}

printf '%s' 'On the first morning of the long walk the road left the town by the old mill,' \
  ' crossed the river on a narrow stone bridge, climbed between fields of wheat and barley,' \
  ' passed a farm where two dogs barked at nobody in particular, ran along a wood of tall' \
  ' beeches, dipped into a quiet valley with a stream and a row of willows, rose again to a' \
  ' ridge with a view of three villages, each with its church, its inn and its square,' \
  ' turned south past an orchard, a pond and a small chapel, and then went on for many' \
  ' miles, over hills, through woods and past lakes, until at last it reached the sea in' \
  ' the south' >chunk.txt
[[ "$(stat -c %s chunk.txt)" == 600 ]] || fail "the chunk is not 600 bytes long"
espeak-ng -w reference.wav -f chunk.txt
sox reference.wav "${RAW[@]}" reference.raw
reference=$(voiced_seconds reference.raw)

WHAT="$SERVER_KIND killed for good 5 s into a long chunk"
start_voxira chunk.txt
sleep 5
kill_server
killed=$(date +%s.%N)
wait_voxira 60 "$killed"
before=$FAILURES
[[ "$CODE" == 0 && -z "$OUT" ]] || fail "$WHAT: exit code $CODE, printed '$OUT'"
[[ "$ERR" == "VOXIRA ERROR: Speech engine failed to initialize!" ]] || fail "$WHAT: stderr '$ERR'"
at_most "$ELAPSED" 45 || fail "$WHAT: ended ${ELAPSED}s after the kill"
((FAILURES > before)) || pass "$WHAT: the error line once, ended ${ELAPSED}s after the kill"

restart_server
WHAT="$SERVER_KIND killed 20 s into a long chunk, back 1 s later"
start_recording "$WORK/before.raw"
start_voxira chunk.txt
start=$(date +%s.%N)
sleep 20
kill_server "$RECORDER_PID"
sleep 1
restart_server
start_recording "$WORK/after.raw"
wait_voxira 90 "$start"
stop_recording
heard=$(voiced_seconds "$WORK/before.raw" "$WORK/after.raw")
before=$FAILURES
[[ "$CODE" == 0 && -z "$OUT$ERR" ]] || fail "$WHAT: exit code $CODE, printed '$OUT$ERR'"
awk -v h="$heard" -v r="$reference" 'BEGIN { exit !(h >= 0.97 * r) }' ||
  fail "$WHAT: only ${heard}s voiced of ${reference}s"
awk -v h="$heard" -v r="$reference" 'BEGIN { exit !(h <= r + 5) }' ||
  fail "$WHAT: ${heard}s voiced of ${reference}s, more than 5 s twice"
((FAILURES > before)) ||
  pass "$WHAT: ${heard}s voiced of ${reference}s, ended after ${ELAPSED}s"
finish
