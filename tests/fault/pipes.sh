#!/usr/bin/env bash
# The real voxira reading standard input as it comes (`cmd | voxira
# /dev/stdin`) from writers that never end a sentence: progress lines 2 s
# apart, each heard within 1.5 s of its arrival, by the sink's own clock;
# `yes` for 10 s, heard at once in memory that stays flat; 1.5 GB of NUL
# bytes and then two sentences under a 1 GiB address-space limit, which
# are heard.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_server
start_recording "$WORK/recording.raw"

# Seconds from the recorder's byte position $1 to the first sound after it,
# empty when nothing has been heard since.
first_sound_after() (
  set +o pipefail # tail and od end on a broken pipe once the sound is found
  tail -c +"$(($1 / 2 * 2 + 1))" "$RECORDING" | od -An -v -t d2 -w2 |
    awk -v rate="$RATE" '$1 >= 328 || $1 <= -328 { printf "%.3f", (NR - 1) / rate; exit }'
)

# The writers write into a FIFO that becomes the program's standard input.
mkfifo "$WORK/pipe"

WHAT="lines without full stops, 2 s apart"
: >"$WORK/arrivals"
{
  for i in 1 2 3 4 5; do
    echo "Build step $i finished"
    recorded_bytes >>"$WORK/arrivals"
    sleep 2
  done
} >"$WORK/pipe" &
track_pid "$!"
STDIN=$WORK/pipe run_bounded 30 "$VOXIRA" /dev/stdin
wait_recorded 1.5 || true
before=$FAILURES
delays=()
while read -r at; do
  delay=$(first_sound_after "$at")
  delays+=("${delay:-none}")
  if [[ -z "$delay" ]] || ! at_most "$delay" 1.5; then
    fail "$WHAT: a line heard after ${delay:-no}s"
  fi
done <"$WORK/arrivals"
[[ "$CODE" == 0 && -z "$OUT$ERR" ]] || fail "$WHAT: exit code $CODE, printed '$OUT$ERR'"
((FAILURES > before)) || pass "$WHAT: each heard after ${delays[*]} s"

WHAT="yes for 10 s"
at=$(recorded_bytes)
{ yes || true; } | "$VOXIRA" /dev/stdin 2>"$WORK/err" &
pid=$!
track_pid "$pid"
rss=()
for _ in {1..10}; do
  sleep 1
  rss+=("$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")")
done
kill -TERM "$pid"
wait "$pid" || true
forget_pid "$pid"
before=$FAILURES
delay=$(first_sound_after "$at")
if [[ -z "$delay" ]] || ! at_most "$delay" 10; then
  fail "$WHAT: first heard after ${delay:-no}s"
fi
largest=$(printf '%s\n' "${rss[@]}" | sort -n | tail -1)
((largest < 64 * 1024)) || fail "$WHAT: resident memory reached ${largest} kB"
((largest - rss[1] < 4 * 1024)) || fail "$WHAT: resident memory grew: ${rss[*]} kB"
[[ ! -s "$WORK/err" ]] || fail "$WHAT: printed '$(cat "$WORK/err")'"
((FAILURES > before)) || pass "$WHAT: heard after ${delay}s, resident ${rss[*]} kB"

WHAT="1.5 GB of NUL bytes, then two sentences, under a 1 GiB limit"
at=$(recorded_bytes)
{ head -c 1500M /dev/zero && echo "Hello there. The end."; } >"$WORK/pipe" 2>/dev/null &
track_pid "$!"
# shellcheck disable=SC2016 # the inner shell's words
STDIN=$WORK/pipe run_bounded 120 bash -c 'ulimit -v 1048576 && exec "$0" /dev/stdin' "$VOXIRA"
wait_recorded 0.5 || true
before=$FAILURES
[[ "$CODE" == 0 && -z "$OUT$ERR" ]] || fail "$WHAT: exit code $CODE, printed '$OUT$ERR'"
[[ -n "$(first_sound_after "$at")" ]] || fail "$WHAT: nothing was heard"
((FAILURES > before)) || pass "$WHAT: heard, ended after ${ELAPSED}s"
stop_recording
finish
