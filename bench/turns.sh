#!/usr/bin/env bash
# What a run costs while it waits for its turn, and how fast the turn passes
# on. A long sentence (no sentence end in it, so the speaker never gives way
# inside it) is spoken into the private null sink; a second run, asked to
# speak a short tail into a sink of its own, waits behind it. Over 3 s of
# its wait: the waiting run's voluntary wake-ups (context switches of all its
# threads) and CPU time per second, and its streams on the server. Then the
# speaker is killed: the seconds from the kill to the waiter's first sound,
# by the second sink's own clock. Prints medians; the targets are at most 10
# wake-ups a second, no stream, and a hand-over within 1 s.
#   bench/turns.sh [PATH-TO-VOXIRA] [RUNS]
cd "$(dirname "$0")/.."
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/..
source tests/lib/harness.sh
harness_begin "${1:-build/voxira}"
runs=${2:-5}

start_server
pactl load-module module-null-sink sink_name=other >/dev/null
pacat -d other --latency-msec=10 --raw /dev/zero 2>>"$WORK/keep-awake.log" &
track_pid "$!"
sleep 1
long=$(printf 'one more word, %.0s' {1..60})

# Voluntary context switches of every thread of the process $1, and its CPU
# time in clock ticks.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}
ticks() {
  awk '{ print $14 + $15 }' /proc/"$1"/stat
}

: >"$WORK/figures"
for ((i = 0; i < runs; i++)); do
  RECORDING=$WORK/b.raw
  parec -d other.monitor --raw --format=s16le --rate="$RATE" --channels=1 --latency-msec=20 \
    >"$RECORDING" 2>/dev/null &
  RECORDER_PID=$!
  track_pid "$RECORDER_PID"
  wait_until 20 test -s "$RECORDING"
  PULSE_SINK=null "$VOXIRA" "$long" </dev/null >/dev/null 2>&1 &
  speaker=$!
  track_pid "$speaker"
  sleep 1.5
  PULSE_SINK=other "$VOXIRA" "What time is it now?" </dev/null >/dev/null 2>&1 &
  waiter=$!
  track_pid "$waiter"
  sleep 1
  s0=$(switches "$waiter")
  t0=$(ticks "$waiter")
  sleep 3
  s1=$(switches "$waiter")
  t1=$(ticks "$waiter")
  streams=$(voxira_streams)
  at=$(recorded_bytes)
  kill_and_reap "$speaker"
  wait "$waiter" || true
  forget_pid "$waiter"
  stop_recording
  handed=$(tail -c +"$((at / 2 * 2 + 1))" "$RECORDING" | od -v -An -t d2 -w440 | awk -v f="$(frame_seconds)" '
    { s = 0; for (i = 1; i <= NF; i++) s += $i * $i
      if (!found && sqrt(s / NF) >= 327.68) { found = NR } }
    END { printf "%.3f", found ? (found - 1) * f : 999 }')
  awk -v s=$((s1 - s0)) -v t=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v st="$streams" -v h="$handed" \
    'BEGIN { printf "%.1f %.2f %d %s\n", s / 3, t * 1000 / hz / 3, st - 1, h }' >>"$WORK/figures"
done
column_median() { awk -v c="$1" '{ print $c }' "$WORK/figures" | median; }
printf '%-34s %s\n' "waiting: wake-ups a second" "$(column_median 1)" \
  "waiting: CPU ms a second" "$(column_median 2)" \
  "waiting: its streams on the server" "$(column_median 3)" \
  "killed speaker: s to the next sound" "$(column_median 4)"
printf '(medians of %d runs)\n' "$runs"
awk -v w="$(column_median 1)" -v s="$(column_median 3)" -v h="$(column_median 4)" 'BEGIN {
  printf "targets (at most 10 wake-ups a second, no stream, hand-over within 1 s): %s, %s, %s\n",
    (w <= 10) ? "met" : "MISSED", (s == 0) ? "met" : "MISSED", (h <= 1) ? "met" : "MISSED" }'
