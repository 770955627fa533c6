#!/usr/bin/env bash
# One long chunk (600 bytes, no sentence end: about 40 s of speech) read
# aloud while the sound server fails, against PulseAudio or PipeWire's pulse
# server ($3: pulseaudio or pipewire).
# - The server killed for good 5 s in: the engine gives the text up at the end
#   of its reconnection window, so the run ends within 45 s of the kill, with
#   the one error line and exit code 0, however long the chunk.
# - The server killed 20 s in and back 1 s later: the chunk goes on from the
#   clause that was playing. At least 97% of it is heard (voiced seconds
#   against the voice's own reading) and at most 5 s of it twice. Once with
#   each voice of restart_voices: the English one and espeak-ng's German.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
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

printf '%s' 'On the first morning of the long walk the road left the town by the old mill,' \
  ' crossed the river on a narrow stone bridge, climbed between fields of wheat and barley,' \
  ' passed a farm where two dogs barked at nobody in particular, ran along a wood of tall' \
  ' beeches, dipped into a quiet valley with a stream and a row of willows, rose again to a' \
  ' ridge with a view of three villages, each with its church, its inn and its square,' \
  ' turned south past an orchard, a pond and a small chapel, and then went on for many' \
  ' miles, over hills, through woods and past lakes, until at last it reached the sea in' \
  ' the south' >chunk.txt
[[ "$(stat -c %s chunk.txt)" == 600 ]] || fail "the chunk is not 600 bytes long"

WHAT="$SERVER_KIND killed for good 5 s into a long chunk"
start_recording "$WORK/before.raw"
start_voxira chunk.txt
wait_into_speech 5 || true
kill_server "$RECORDER_PID"
killed=$(now)
wait_voxira 60 "$killed"
expect_engine_lost 45 "the kill"

restart_server
mapfile -t voices < <(restart_voices)
for voice in "${voices[@]}"; do
  use_voice "$voice" chunk.txt
  WHAT="$VOICE: $SERVER_KIND killed 20 s into a long chunk, back 1 s later"
  # shellcheck disable=SC2016 # expanded when the kill runs
  restart_row chunk.txt 20 'kill_server "$RECORDER_PID"' restart_server ||
    echo "note: $WHAT: the recorder failed after the restart"
  expect_whole_text "$WORK/before.raw" "$WORK/after.raw"
  at_most "$HEARD" "$(awk -v r="$REFERENCE" 'BEGIN { print r + 5 }')" ||
    fail "$WHAT: ${HEARD}s voiced of ${REFERENCE}s, more than 5 s twice"
done
finish
