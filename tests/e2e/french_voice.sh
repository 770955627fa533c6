#!/usr/bin/env bash
# The voice follows the user's language: under LANG=fr_FR.UTF-8 a French text
# is read by espeak-ng's French voice, so it lasts as long as `espeak-ng -v fr`
# takes for it (within 8%; read with English rules it takes about half as
# long again). LC_ALL, when set, wins over LANG, as gettext has it.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_server

said="Bonjour à tous, et bienvenue à cette réunion. Nous allons commencer dans quelques minutes."
printf '%s\n' "$said" >"$WORK/said.txt"
espeak-ng -v fr -w "$WORK/french.wav" -f "$WORK/said.txt"
french=$(speech_seconds "$WORK/french.wav")
english=$(voice_seconds "$WORK/said.txt")

# One unrecorded run first, so that the measured ones start from warm caches
# and a sink that is already playing.
LANG=fr_FR.UTF-8 "$VOXIRA" Bonjour </dev/null >/dev/null 2>&1 || true

# environment | the reading it should sound like | its length
cases=(
  "LANG=fr_FR.UTF-8|French|$french"
  "LC_ALL=fr_FR.UTF-8 LANG=de_DE.UTF-8|French|$french"
  "LANG=C|English|$english"
)
for case in "${cases[@]}"; do
  IFS='|' read -r environment voice want <<<"$case"
  read -r -a assignments <<<"$environment"
  LAUNCH=(env "${assignments[@]}")
  run_recorded "$said"
  expect_spoken_like "$environment, read in $voice" "$want" 0.92 1.08
done
finish
