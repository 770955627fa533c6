#!/usr/bin/env bash
# The command tail is spoken into the audio server: a literal text, the DATE
# keyword and the empty tail (the greeting) each sound about as long as
# espeak-ng's own reading of the text VOXIRA is meant to say.
source "$(dirname "$0")/lib.sh"
start_server

today="Today is $(date +%m-%d-%Y)"
# arguments | the text VOXIRA should say
cases=(
  "Hello world|Hello world"
  "DATE|$today"
  "|Hello? Is this thing on? Can you hear me?"
)

for case in "${cases[@]}"; do
  tail=${case%%|*}
  said=${case#*|}
  args=()
  [[ -n "$tail" ]] && read -r -a args <<<"$tail"
  printf '%s\n' "$said" >"$WORK/said.txt"
  want=$(espeak_seconds "$WORK/said.txt")
  run_recorded "${args[@]}"
  [[ -z "$OUT$ERR" ]] || fail "'$tail': printed '$OUT$ERR'"
  [[ "$CODE" == 0 ]] || fail "'$tail': exit code $CODE"
  if within_ratio "$SPOKEN" "$want" 0.7 1.4; then
    pass "'$tail': ${SPOKEN}s of speech, espeak-ng ${want}s"
  else
    fail "'$tail': ${SPOKEN}s of speech where espeak-ng reads '$said' in ${want}s"
  fi
done
finish
