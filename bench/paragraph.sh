#!/usr/bin/env bash
# Wall time of `voxira FILE` against `espeak-ng -f FILE` for a file of eight
# one-line sentences (CR LF ends, so one chunk each), both playing into the
# same private null sink (held awake by a silent stream), runs alternated.
# Prints each one's median and the ratio of the medians, and the silences at
# the sentence boundaries of one recorded run of each (10 ms frames below
# -40 dBFS are silent; silences of 150 ms and more are listed). Targets for
# voxira: at most 1.03 times espeak-ng's wall time, and every boundary
# within 25% of espeak-ng's.
#   bench/paragraph.sh [PATH-TO-VOXIRA] [RUNS]
cd "$(dirname "$0")/.."
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/..
source tests/lib/harness.sh
harness_begin "${1:-build/voxira}"
runs=${2:-7}
start_server

file=$WORK/paragraph.txt
paragraph_sentences | sed 's/$/\r/' >"$file"


# The first stream after a server starts costs more; both start warm.
seconds_of "$VOXIRA" "$file" >/dev/null
seconds_of espeak-ng -f "$file" >/dev/null
voxira_times=()
espeak_times=()
for ((i = 0; i < runs; i++)); do
  voxira_times+=("$(seconds_of "$VOXIRA" "$file")")
  espeak_times+=("$(seconds_of espeak-ng -f "$file")")
done
voxira_gaps=$(boundary_silences "$VOXIRA" "$file")
espeak_gaps=$(boundary_silences espeak-ng -f "$file")

voxira_median=$(printf '%s\n' "${voxira_times[@]}" | median)
espeak_median=$(printf '%s\n' "${espeak_times[@]}" | median)
printf 'voxira     median %.3f s  (runs: %s)\n' "$voxira_median" "${voxira_times[*]}"
printf 'espeak-ng  median %.3f s  (runs: %s)\n' "$espeak_median" "${espeak_times[*]}"
awk -v v="$voxira_median" -v e="$espeak_median" 'BEGIN {
  printf "ratio      %.3f  target at most 1.03: %s\n", v / e, (v <= 1.03 * e) ? "met" : "MISSED" }'
printf 'boundary silences, voxira:    %s\n' "$voxira_gaps"
printf 'boundary silences, espeak-ng: %s\n' "$espeak_gaps"
read -r -a got <<<"$voxira_gaps"
read -r -a want <<<"$espeak_gaps"
verdict=met
if ((${#got[@]} == 7 && ${#want[@]} == 7)); then
  for i in "${!want[@]}"; do
    within_ratio "${got[i]}" "${want[i]}" 0.75 1.25 || verdict=MISSED
  done
else
  verdict=MISSED
fi
echo "every boundary within 25% of espeak-ng: $verdict"
