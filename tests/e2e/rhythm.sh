#!/usr/bin/env bash
# A file read sentence by sentence sounds like espeak-ng reading it in one
# go: every silence at a sentence boundary lasts as long as espeak-ng's own
# at the same boundary, within 25%. Silences are runs of 10 ms frames below
# -40 dBFS in a recording of the sink; espeak-ng's come from its WAV file of
# the same text.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/audio_frames.sh"
start_server

printf '%s\r\n' "${PARAGRAPH[@]}" >"$WORK/eight.txt"
espeak-ng -w "$WORK/reference.wav" -f "$WORK/eight.txt"
sox "$WORK/reference.wav" "${RAW[@]}" "$WORK/reference.raw"
# The boundaries are the silences of at least 150 ms; there are none that
# long inside these sentences.
mapfile -t want < <(silences "$WORK/reference.raw" 0.15 | awk '{ print $2 }')
((${#want[@]} == 7)) || fail "espeak-ng's reading has ${#want[@]} long silences, not 7"

run_recorded "$WORK/eight.txt"
before=$FAILURES
[[ "$CODE" == 0 && -z "$OUT$ERR" ]] || fail "exit code $CODE, printed '$OUT$ERR'"
mapfile -t got < <(silences "$WORK/recording.raw" 0.15 | awk '{ print $2 }')
if ((${#got[@]} != 7)); then
  fail "${#got[@]} silences of 150 ms or more, not 7: ${got[*]}"
else
  for i in "${!want[@]}"; do
    within_ratio "${got[i]}" "${want[i]}" 0.75 1.25 ||
      fail "boundary $((i + 1)): ${got[i]}s of silence, espeak-ng ${want[i]}s"
  done
fi
((FAILURES > before)) || pass "silences at the boundaries: ${got[*]} (espeak-ng: ${want[*]})"
finish
