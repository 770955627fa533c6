#!/usr/bin/env bash
# What reading a file of two paragraphs (the eight sentences of the rhythm
# test twice, a blank line between them; about 33 s of speech) costs the
# client and the sound server: `voxira FILE` against `espeak-ng -f FILE`,
# both playing into the same private null sink, runs alternated. Per second
# of speech (first to last loud sample, by the sink's own sample clock,
# bench/sink_clock.c): the client's voluntary wake-ups (context switches of
# all its threads) and CPU time, and the server's CPU time and wake-ups. No
# stream keeps the sink awake here, so what the server spends is what the
# client makes it spend; what it spends while nobody plays is measured in
# the same alternation and taken off. Prints medians; the targets for
# voxira are at most 60 wake-ups a second, and at most half of the server
# CPU that espeak-ng costs it. A BASELINE voxira, when given, takes its turn
# in the same alternation. With SOUND_SERVER=pipewire the sink is PipeWire's
# (through its pulse server), and the server's figures are those of
# pipewire, wireplumber and pipewire-pulse together.
#   [SOUND_SERVER=pipewire] bench/wakeups.sh [PATH-TO-VOXIRA] [RUNS] [BASELINE]
cd "$(dirname "$0")/.."
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/..
source tests/lib/harness.sh
harness_begin "${1:-build/voxira}"
runs=${2:-3}
baseline=${3:+$(realpath "$3")}

build_sink_clock
file=$WORK/paragraphs.txt
{
  paragraph_sentences
  echo
  paragraph_sentences
} | sed 's/$/\r/' >"$file"
if [[ "${SOUND_SERVER:-}" == pipewire ]]; then
  start_pipewire_server
  servers=(-p "$PIPEWIRE_PID" -p "$WIREPLUMBER_PID" -p "$PIPEWIRE_PULSE_PID")
else
  start_server
  servers=(-p "$SERVER_PID")
fi
# The stream that start_server leaves to keep the sink awake would make the
# server wake every few milliseconds whoever plays.
kill_and_reap "$KEEP_AWAKE_PID"

# The recording comes in pieces of 100 ms, so that it costs the server little.
timed() { "$WORK/sink_clock" -f 100 "${servers[@]}" "$@" 2>/dev/null; }
timed -- "$VOXIRA" Hello >/dev/null
timed -- espeak-ng Hello >/dev/null

programs=(voxira espeak-ng)
[[ -n "$baseline" ]] && programs+=(baseline)
: >"$WORK/idle.txt"
for program in "${programs[@]}"; do : >"$WORK/$program.txt"; done
for ((i = 0; i < runs; i++)); do
  timed -- sleep 5 >>"$WORK/idle.txt"
  timed -- "$VOXIRA" "$file" >>"$WORK/voxira.txt"
  timed -- espeak-ng -f "$file" >>"$WORK/espeak-ng.txt"
  [[ -n "$baseline" ]] && timed -- "$baseline" "$file" >>"$WORK/baseline.txt"
done

# The server's use while nobody plays, per second of wall time.
idle=$(awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
              print v["server_cpu_ms"] / v["wall_s"], v["server_vcsw"] / v["wall_s"] }' \
  "$WORK/idle.txt" | sort -n | awk '{ c[NR] = $1; w[NR] = $2 } END { m = int((NR + 1) / 2); print c[m], w[m] }')
read -r idle_cpu idle_wakeups <<<"$idle"

# Per second of speech: client wake-ups, client CPU ms, server CPU ms, server
# wake-ups, one line a run.
per_second() {
  awk -v ic="$idle_cpu" -v iw="$idle_wakeups" '{
    for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
    s = v["span_s"]
    printf "%.1f %.2f %.2f %.1f %.3f\n", v["vcsw"] / s, v["cpu_ms"] / s,
      (v["server_cpu_ms"] - ic * v["wall_s"]) / s, (v["server_vcsw"] - iw * v["wall_s"]) / s, s }' "$1"
}
column_median() { awk -v c="$1" '{ print $c }' | median; }

printf 'server while nobody plays: %.2f ms CPU and %.1f wake-ups a second (taken off below)\n' \
  "$idle_cpu" "$idle_wakeups"
printf '%-10s %14s %14s %14s %16s %10s   (medians of %d, per second of speech)\n' "" \
  "wake-ups/s" "CPU ms/s" "server CPU" "server wake-ups" "speech s" "$runs"
for program in "${programs[@]}"; do
  per_second "$WORK/$program.txt" >"$WORK/$program.per"
  printf '%-10s %14.1f %14.2f %14.2f %16.1f %10.3f\n' "$program" \
    "$(column_median 1 <"$WORK/$program.per")" "$(column_median 2 <"$WORK/$program.per")" \
    "$(column_median 3 <"$WORK/$program.per")" "$(column_median 4 <"$WORK/$program.per")" \
    "$(column_median 5 <"$WORK/$program.per")"
done
awk -v w="$(column_median 1 <"$WORK/voxira.per")" -v v="$(column_median 3 <"$WORK/voxira.per")" \
  -v e="$(column_median 3 <"$WORK/espeak-ng.per")" 'BEGIN {
  printf "voxira/espeak-ng server CPU: %.2f\n", v / e
  printf "targets (at most 60 wake-ups a second; server CPU at most 0.5x espeak-ngs): %s, %s\n",
    (w <= 60) ? "met" : "MISSED", (v <= 0.5 * e) ? "met" : "MISSED" }'
