#!/usr/bin/env bash
# A file read sentence by sentence sounds like espeak-ng reading it in one
# go: every silence at a sentence or paragraph boundary lasts as long as
# espeak-ng's own at the same boundary, within 25%. Silences are runs of 10 ms frames below
# -40 dBFS in a recording of the sink; espeak-ng's come from its WAV file of
# the same text.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_server
mapfile -t sentences < <(paragraph_sentences)

# Compares the boundaries of VOXIRA's reading of file $2 with espeak-ng's.
#   expect_boundaries LABEL FILE
expect_boundaries() {
  local label=$1 file=$2 before=$FAILURES i
  espeak_recording "$file" "$WORK/reference.raw"
  # The boundaries are the silences of at least 150 ms; there are none that
  # long inside these sentences.
  mapfile -t want < <(silences "$WORK/reference.raw" 0.15 | awk '{ print $2 }')
  run_recorded "$file"
  [[ "$CODE" == 0 && -z "$OUT$ERR" ]] || fail "$label: exit code $CODE, printed '$OUT$ERR'"
  mapfile -t got < <(silences "$WORK/recording.raw" 0.15 | awk '{ print $2 }')
  if ((${#got[@]} != ${#want[@]})); then
    fail "$label: ${#got[@]} silences of 150 ms or more, espeak-ng ${#want[@]}: ${got[*]} (${want[*]})"
  else
    for i in "${!want[@]}"; do
      within_ratio "${got[i]}" "${want[i]}" 0.75 1.25 ||
        fail "$label, boundary $((i + 1)): ${got[i]}s of silence, espeak-ng ${want[i]}s"
    done
  fi
  ((FAILURES > before)) || pass "$label: silences at the boundaries: ${got[*]} (espeak-ng: ${want[*]})"
}

# Eight sentences, one a line.
printf '%s\r\n' "${sentences[@]}" >"$WORK/eight.txt"
expect_boundaries "sentences" "$WORK/eight.txt"
# Paragraphs: a blank line after a full stop, two after "!", and sentence
# ends between them. A blank line lengthens the pause before the next
# paragraph (to about 0.53 s after a full stop); two are no longer than one.
printf '%s\r\n' "${sentences[0]}" "${sentences[1]}" "" "${sentences[2]}" "${sentences[3]}" "" "" \
  "${sentences[4]}" "${sentences[5]}" >"$WORK/paragraphs.txt"
expect_boundaries "paragraphs" "$WORK/paragraphs.txt"
finish
