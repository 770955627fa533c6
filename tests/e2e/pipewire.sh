#!/usr/bin/env bash
# The same speech as speaks_tail.sh, heard through PipeWire's pulse server
# (pipewire, WirePlumber and pipewire-pulse, started headless with a null
# sink) instead of PulseAudio: a text and a file are each spoken about as
# long as the English voice itself reads them.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_pipewire_server

cd "$WORK"
printf 'Hello world\n' >hello.txt
printf 'The morning train was late again.\nNobody on the platform seemed surprised.\n' >story.txt
# arguments | a file whose reading by the voice itself the speech should match
cases=(
  "Hello world|hello.txt"
  "story.txt|story.txt"
)
for case in "${cases[@]}"; do
  read -r -a args <<<"${case%%|*}"
  want=$(voice_seconds "${case#*|}")
  run_recorded "${args[@]}"
  expect_spoken_like "PipeWire: ${case%%|*}" "$want"
done
finish
