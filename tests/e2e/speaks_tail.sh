#!/usr/bin/env bash
# The command tail is spoken into the audio server: a literal text, the DATE
# keyword, the empty tail (the greeting) and an option with more after it
# each sound about as long as the English voice's own reading of the text VOXIRA is
# meant to say.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_server

today="Today is $(date +%m-%d-%Y)"
# arguments | the text VOXIRA should say
cases=(
  "Hello world|Hello world"
  "DATE|$today"
  "|Hello? Is this thing on? Can you hear me?"
  # The options count only on their own: anything more is a text to speak.
  "--help please|--help please"
  "--version 2|--version 2"
)

for case in "${cases[@]}"; do
  tail=${case%%|*}
  said=${case#*|}
  args=()
  [[ -n "$tail" ]] && read -r -a args <<<"$tail"
  printf '%s\n' "$said" >"$WORK/said.txt"
  want=$(voice_seconds "$WORK/said.txt")
  run_recorded "${args[@]}"
  expect_spoken_like "'$tail' ('$said')" "$want"
done
finish
