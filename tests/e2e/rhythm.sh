#!/usr/bin/env bash
# A file read sentence by sentence sounds like its voice reading it in one
# go. Silences are runs of 10 ms frames below -40 dBFS in a recording of the
# sink, and the voice's own come from its WAV file of the same text; every
# silence at a boundary lasts as long as the voice's own there, within 25%.
# - espeak-ng, chosen by a German locale: at every sentence and paragraph
#   boundary, its own pause.
# - flite, the English voice when it is installed: flite's own pause at a
#   sentence end (`flite -voice rms -f`), and at a blank line espeak-ng's
#   longer one, since flite makes hardly any pause of its own there.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_server
mapfile -t sentences < <(paragraph_sentences)

# The silences of at least 150 ms in the raw recording $1, one a line; there
# are none that long inside these sentences.
boundaries() {
  silences "$1" 0.15 | awk '{ print $2 }'
}

# Compares the boundaries of VOXIRA's reading of file $2 (run behind LAUNCH)
# with those listed in WANT.
#   expect_boundaries LABEL FILE
expect_boundaries() {
  local label=$1 file=$2 before=$FAILURES i
  run_recorded "$file"
  [[ "$CODE" == 0 && -z "$OUT$ERR" ]] || fail "$label: exit code $CODE, printed '$OUT$ERR'"
  mapfile -t got < <(boundaries "$WORK/recording.raw")
  if ((${#got[@]} != ${#want[@]})); then
    fail "$label: ${#got[@]} silences of 150 ms or more, the voice's own ${#want[@]}: ${got[*]} (${want[*]})"
  else
    for i in "${!want[@]}"; do
      within_ratio "${got[i]}" "${want[i]}" 0.75 1.25 ||
        fail "$label, boundary $((i + 1)): ${got[i]}s of silence, the voice's own ${want[i]}s"
    done
  fi
  ((FAILURES > before)) || pass "$label: silences at the boundaries: ${got[*]} (the voice's own: ${want[*]})"
}

# The boundaries of a reading by "$@" of the file $1 (a command that writes
# a WAV file to $WORK/reference.wav), one a line.
reference_boundaries() {
  local file=$1
  shift
  "$@" "$file"
  sox "$WORK/reference.wav" "${RAW[@]}" "$WORK/reference.raw"
  boundaries "$WORK/reference.raw"
}
espeak_german() { espeak-ng -v de -w "$WORK/reference.wav" -f "$1"; }
espeak_english() { espeak-ng -w "$WORK/reference.wav" -f "$1"; }
flite_own() { flite -voice rms -f "$1" -o "$WORK/reference.wav"; }

# Eight sentences, one a line.
printf '%s\r\n' "${sentences[@]}" >"$WORK/eight.txt"
# Paragraphs: a blank line after a full stop, two after "!", and sentence
# ends between them. A blank line lengthens the pause before the next
# paragraph (to about 0.53 s after a full stop); two are no longer than one.
# Its boundaries 2 and 4 are the blank lines.
printf '%s\r\n' "${sentences[0]}" "${sentences[1]}" "" "${sentences[2]}" "${sentences[3]}" "" "" \
  "${sentences[4]}" "${sentences[5]}" >"$WORK/paragraphs.txt"

LAUNCH=(env LANG=de_DE.UTF-8)
mapfile -t want < <(reference_boundaries "$WORK/eight.txt" espeak_german)
expect_boundaries "espeak-ng, sentences" "$WORK/eight.txt"
mapfile -t want < <(reference_boundaries "$WORK/paragraphs.txt" espeak_german)
expect_boundaries "espeak-ng, paragraphs" "$WORK/paragraphs.txt"
LAUNCH=()

if [[ "$(english_voice)" == flite ]]; then
  mapfile -t want < <(reference_boundaries "$WORK/eight.txt" flite_own)
  expect_boundaries "flite, sentences" "$WORK/eight.txt"
  mapfile -t want < <(reference_boundaries "$WORK/paragraphs.txt" flite_own)
  mapfile -t paragraph < <(reference_boundaries "$WORK/paragraphs.txt" espeak_english)
  if ((${#want[@]} == 5 && ${#paragraph[@]} == 5)); then
    want[1]=${paragraph[1]}
    want[3]=${paragraph[3]}
    expect_boundaries "flite, paragraphs" "$WORK/paragraphs.txt"
  else
    fail "the references have ${#want[@]} and ${#paragraph[@]} boundaries, not 5"
  fi
fi
finish
