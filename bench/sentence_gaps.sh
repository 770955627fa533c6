#!/usr/bin/env bash
# How steady the sentence gaps are: the eight one-line sentences of
# bench/paragraph.sh (CR LF ends, one chunk each) read by `voxira FILE` RUNS
# times, each run recorded from the private null sink, against espeak-ng's
# own reading (`espeak-ng -v VOICE -f FILE`, recorded the same way). In a
# Dutch locale voxira speaks with espeak-ng's Dutch voice, and so does
# espeak-ng with `-v nl` (it does not follow the locale itself). For each of the seven
# boundaries it prints espeak-ng's silence, voxira's shortest, median and
# longest, and in how many runs voxira's was within 10% of espeak-ng's
# (10 ms frames below -40 dBFS are silent; silences of 150 ms and more are
# listed). Target: every boundary within 10% in every run.
#   bench/sentence_gaps.sh [PATH-TO-VOXIRA] [RUNS] [LOCALE VOICE]
cd "$(dirname "$0")/.."
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/..
source tests/lib/harness.sh
harness_begin "${1:-build/voxira}"
runs=${2:-20}
export LANG=${3:-nl_NL.UTF-8}
voice=${4:-nl}
start_server

file=$WORK/paragraph.txt
paragraph_sentences | sed 's/$/\r/' >"$file"


# The first stream after a server starts costs more; both start warm.
"$VOXIRA" "$file" </dev/null >/dev/null
read -r -a want <<<"$(boundary_silences espeak-ng -v "$voice" -f "$file")"
: >"$WORK/gaps"
for ((i = 0; i < runs; i++)); do
  boundary_silences "$VOXIRA" "$file" >>"$WORK/gaps"
done

echo "locale $LANG against espeak-ng -v $voice, $runs runs; silences in seconds"
printf 'boundary  espeak-ng  voxira shortest  median  longest  within 10%%\n'
verdict=met
for i in "${!want[@]}"; do
  column=$((i + 1))
  read -r shortest median longest within < <(awk -v c="$column" '{ print $c }' "$WORK/gaps" |
    sort -n | awk -v w="${want[i]}" '
      { v[NR] = $1; if ($1 >= 0.9 * w && $1 <= 1.1 * w) n++ }
      END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%s %.3f %s %d\n", v[1], m, v[NR], n
      }')
  printf '%8d  %9s  %15s  %6s  %7s  %d of %d\n' "$column" "${want[i]}" "$shortest" "$median" \
    "$longest" "$within" "$runs"
  ((within == runs)) || verdict=MISSED
done
# A run that heard a boundary too few or too many is a miss as well.
if ((${#want[@]} != 7)) || awk 'NF != 7 { bad = 1 } END { exit !bad }' "$WORK/gaps"; then
  verdict=MISSED
fi
echo "every boundary within 10% of espeak-ng in every run: $verdict"
