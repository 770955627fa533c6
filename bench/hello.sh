#!/usr/bin/env bash
# Wall time of `voxira Hello world` against `espeak-ng "Hello world"`, both
# playing into the same private null sink (held awake by a silent stream),
# alternated over several runs. Prints each one's median and its ratio to the
# length of the audio itself, espeak-ng's own WAV of the same text: once
# without and once with the pause espeak-ng puts after the last word. The
# target for VOXIRA is at most 1.3 times the audio with that pause, which is
# what a player of the WAV takes to play it.
#   bench/hello.sh [PATH-TO-VOXIRA] [RUNS]
cd "$(dirname "$0")/.."
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/..
source tests/lib/harness.sh
harness_begin "${1:-build/voxira}"
runs=${2:-9}
start_server

words=(Hello world)
text="${words[*]}"

espeak-ng -w "$WORK/hello.wav" "$text"
with_pause=$(soxi -D "$WORK/hello.wav")
# The same WAV with the silence after the last sound taken off.
sox "$WORK/hello.wav" "$WORK/spoken.wav" reverse silence 1 0.01 1% reverse
without_pause=$(soxi -D "$WORK/spoken.wav")

# VOXIRA speaks its whole command tail, so the two words may stand apart;
# espeak-ng speaks only its first argument, so they must stand together.
# One unmeasured run of each, so that both start from warm caches.
seconds_of "$VOXIRA" "${words[@]}" >/dev/null
seconds_of espeak-ng "$text" >/dev/null
voxira_times=()
espeak_times=()
for ((i = 0; i < runs; i++)); do
  voxira_times+=("$(seconds_of "$VOXIRA" "${words[@]}")")
  espeak_times+=("$(seconds_of espeak-ng "$text")")
done

report() {
  local name=$1 med
  shift
  med=$(printf '%s\n' "$@" | median)
  awk -v n="$name" -v m="$med" -v a="$without_pause" -v b="$with_pause" -v all="$*" \
    'BEGIN { printf "%-10s median %.3f s  %.2fx / %.2fx the audio  (runs: %s)\n", n, m, m / a, m / b, all }'
}
printf 'audio      %.3f s without the final pause, %.3f s with it (espeak-ng -w "%s")\n' \
  "$without_pause" "$with_pause" "$text"
report voxira "${voxira_times[@]}"
report espeak-ng "${espeak_times[@]}"
awk -v m="$(printf '%s\n' "${voxira_times[@]}" | median)" -v a="$with_pause" \
  'BEGIN { printf "target for voxira (at most 1.3x the audio with its pause): %s\n", (m <= 1.3 * a) ? "met" : "MISSED" }'
