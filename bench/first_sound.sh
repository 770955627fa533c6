#!/usr/bin/env bash
# How soon the first sound is heard, voxira against espeak-ng, both playing
# into the same private null sink (held awake by a silent stream), runs
# alternated: for a command tail ("Hello world"), a one-line file, a file
# whose first sentence is 60 words long and a 64 MiB file of prose. Timed by the sink's own sample clock
# (bench/sink_clock.c): from the moment the program is started to its first
# loud sample in the recording of the sink. For the tail it also gives the
# time from the last loud sample to the program's end. A file run is ended
# 300 ms after its first sound. Prints medians and the ratio of voxira's to
# espeak-ng's; the target for the tail is at most espeak-ng's own, for
# the 60-word sentence (which flite analyses whole before it sounds) 3 times.
# A BASELINE voxira, when given, takes its turn in the same alternation.
#   bench/first_sound.sh [PATH-TO-VOXIRA] [RUNS] [BASELINE]
cd "$(dirname "$0")/.."
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/..
source tests/lib/harness.sh
harness_begin "${1:-build/voxira}"
runs=${2:-11}
baseline=${3:+$(realpath "$3")}

build_sink_clock
mapfile -t sentences < <(paragraph_sentences)
printf '%s\n' "${sentences[0]}" >"$WORK/line.txt"
long_sentence_text >"$WORK/long.txt"
python3 bench/make_texts.py "$WORK" $((64 * 1024 * 1024))
start_server

# One timed run: the sink_clock line of "$@".
timed() { "$WORK/sink_clock" "$@" 2>/dev/null; }
# The median of field $1 (such as first_ms) over lines on stdin.
field_median() { sed -n "s/.*\\b$1=\\([-0-9.]*\\).*/\\1/p" | median; }

programs=(voxira espeak-ng)
[[ -n "$baseline" ]] && programs+=(baseline)
# label | sink_clock options | voxira's arguments | espeak-ng's arguments
cases=(
  "tail \"Hello world\"||Hello world|Hello world"
  "one-line file|-q 300|$WORK/line.txt|-f $WORK/line.txt"
  "file of a 60-word sentence|-q 300|$WORK/long.txt|-f $WORK/long.txt"
  "64 MiB prose file|-q 300|$WORK/prose.txt|-f $WORK/prose.txt"
)
# The first stream after the server starts costs more; every program starts
# warm.
timed -- "$VOXIRA" Hello >/dev/null
timed -- espeak-ng Hello >/dev/null
[[ -n "$baseline" ]] && timed -- "$baseline" Hello >/dev/null

for case in "${cases[@]}"; do
  IFS='|' read -r label options voxira_args espeak_args <<<"$case"
  read -r -a options <<<"$options"
  read -r -a voxira_args <<<"$voxira_args"
  espeak_args=${espeak_args/Hello world/"Hello world"}
  : >"$WORK/voxira.txt"
  : >"$WORK/espeak-ng.txt"
  : >"$WORK/baseline.txt"
  for ((i = 0; i < runs; i++)); do
    timed "${options[@]}" -- "$VOXIRA" "${voxira_args[@]}" >>"$WORK/voxira.txt"
    if [[ "$espeak_args" == "Hello world" ]]; then
      timed "${options[@]}" -- espeak-ng "Hello world" >>"$WORK/espeak-ng.txt"
    else
      read -r -a args <<<"$espeak_args"
      timed "${options[@]}" -- espeak-ng "${args[@]}" >>"$WORK/espeak-ng.txt"
    fi
    [[ -n "$baseline" ]] && timed "${options[@]}" -- "$baseline" "${voxira_args[@]}" >>"$WORK/baseline.txt"
  done
  espeak_first=$(field_median first_ms <"$WORK/espeak-ng.txt")
  echo "$label (medians of $runs):"
  for program in "${programs[@]}"; do
    first=$(field_median first_ms <"$WORK/$program.txt")
    line=$(awk -v f="$first" -v e="$espeak_first" 'BEGIN { printf "first sound %6.1f ms  %.2fx espeak-ng", f, f / e }')
    [[ -z "${options[*]}" ]] && line+=$(printf '  exit %.1f ms after the last sound' \
      "$(field_median exit_ms <"$WORK/$program.txt")")
    printf '  %-10s %s  (runs: %s)\n' "$program" "$line" \
      "$(sed -n 's/.*first_ms=\([-0-9.]*\).*/\1/p' "$WORK/$program.txt" | tr '\n' ' ')"
  done
  if [[ "$label" == tail* ]]; then
    awk -v f="$(field_median first_ms <"$WORK/voxira.txt")" -v e="$espeak_first" \
      'BEGIN { printf "  target (at most 1.0x espeak-ng): %s\n", (f <= e) ? "met" : "MISSED" }'
  fi
  if [[ "$label" == *60-word* ]]; then
    awk -v f="$(field_median first_ms <"$WORK/voxira.txt")" -v e="$espeak_first" \
      'BEGIN { printf "  target (at most 3x espeak-ng): %s\n", (f <= 3 * e) ? "met" : "MISSED" }'
  fi
done
