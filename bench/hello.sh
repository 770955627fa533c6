#!/usr/bin/env bash
# Wall time of `voxira Hello world` against `espeak-ng Hello world`, both
# playing into the same private null sink (held awake by a silent stream),
# alternated over several runs. Prints each one's median and its ratio to the
# length of the audio itself (espeak-ng's own WAV of the text). The target for
# VOXIRA is at most 1.3 times the audio's length.
#   bench/hello.sh [PATH-TO-VOXIRA] [RUNS]
cd "$(dirname "$0")/.."
source tests/e2e/lib.sh "${1:-build/voxira}"
runs=${2:-9}
start_server

seconds_of() {
  local start
  start=$(date +%s.%N)
  "$@" </dev/null >/dev/null
  awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f\n", b - a }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

espeak-ng -w "$WORK/hello.wav" Hello world
audio=$(soxi -D "$WORK/hello.wav")

# One unmeasured run of each, so that both start from warm caches.
seconds_of "$VOXIRA" Hello world >/dev/null
seconds_of espeak-ng Hello world >/dev/null
voxira_times=()
espeak_times=()
for ((i = 0; i < runs; i++)); do
  voxira_times+=("$(seconds_of "$VOXIRA" Hello world)")
  espeak_times+=("$(seconds_of espeak-ng Hello world)")
done

report() {
  local name=$1 med
  shift
  med=$(printf '%s\n' "$@" | median)
  awk -v n="$name" -v m="$med" -v a="$audio" -v all="$*" \
    'BEGIN { printf "%-10s median %.3f s  %.2fx the audio  (runs: %s)\n", n, m, m / a, all }'
}
printf 'audio      %.3f s (espeak-ng -w "Hello world")\n' "$audio"
report voxira "${voxira_times[@]}"
report espeak-ng "${espeak_times[@]}"
awk -v m="$(printf '%s\n' "${voxira_times[@]}" | median)" -v a="$audio" \
  'BEGIN { printf "target for voxira (at most 1.3x): %s\n", (m <= 1.3 * a) ? "met" : "MISSED" }'
