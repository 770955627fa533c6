#!/usr/bin/env bash
# Two runs of VOXIRA at once take turns. Each plays into a null sink of its
# own on one private server (PULSE_SINK), both sinks are recorded, and the
# overlap is the time in which both recordings are loud at once (10 ms
# frames at -40 dBFS or more, the two recordings lined up by their sizes
# read at the same moments). Both runs share the test's private runtime
# folder, where their turns are kept.
# - A tail started 2 s into a reading is heard within the reading's longest
#   sentence and a second, the reading goes on after it, and both are heard
#   in full, with at most 0.2 s of overlap.
# - Two readings started 0.5 s apart alternate, and both are heard in full.
# - A tail started 2 s into one long chunk that the reader does not cut is
#   heard at the next sentence end inside it, and the chunk in full.
# - A reading stopped with SIGSTOP loses its turn: the tail waiting behind
#   it is heard within 5 s of the stop. Continued, the reading waits for the
#   tail and then goes on, losing nothing.
# - A reading killed with SIGKILL hands on within a second.
# - A run that waits has no stream on the server, and SIGTERM, SIGINT or
#   SIGHUP end it at once with exit code 0.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_server

# The second sink, kept awake as the first.
pactl load-module module-null-sink sink_name=other >/dev/null
pacat -d other --latency-msec=10 --raw /dev/zero 2>>"$WORK/keep-awake.log" &
track_pid "$!"
other_running() {
  pactl list short sinks 2>/dev/null | awk '$2 == "other" && $NF == "RUNNING" { found = 1 }
    END { exit !found }'
}
wait_until 20 other_running || {
  echo "the second sink did not start" >&2
  exit 1
}

A=$WORK/a.raw # the sink "null": the first run's
B=$WORK/b.raw # the sink "other": the second run's

# Starts the recorders of both sinks; sets RECORDERS.
record_both() {
  parec -d null.monitor --raw --format=s16le --rate="$RATE" --channels=1 --latency-msec=20 \
    >"$A" 2>>"$WORK/recorder.log" &
  RECORDERS=("$!")
  parec -d other.monitor --raw --format=s16le --rate="$RATE" --channels=1 --latency-msec=20 \
    >"$B" 2>>"$WORK/recorder.log" &
  RECORDERS+=("$!")
  track_pid "${RECORDERS[0]}"
  track_pid "${RECORDERS[1]}"
  wait_until 20 test -s "$A" -a -s "$B" || {
    echo "the recorders got no samples: $(cat "$WORK/recorder.log")" >&2
    exit 1
  }
  RECORDING=$A
}

# Stops them once both sinks have played another half second.
stop_both() {
  RECORDING=$A
  wait_recorded 0.5 || true
  kill -TERM "${RECORDERS[@]}"
  wait "${RECORDERS[@]}" || true
  forget_pid "${RECORDERS[0]}"
  forget_pid "${RECORDERS[1]}"
}

# Where both recordings stand now, "BYTES_A BYTES_B".
positions() {
  stat -c %s "$A" "$B" | paste -sd ' '
}

# The bytes by which the recording of A runs ahead of that of B: the median
# of a few readings of both sizes at once.
shift_bytes() {
  local i a b
  for i in 1 2 3 4 5; do
    read -r a b <<<"$(positions)"
    echo $((a - b))
    sleep 0.1
  done | median
}

# One line a 10 ms frame of the raw recording $1: 1 when it is loud, else 0.
loud_frames() {
  od -v -An -t d2 -w440 "$1" | awk '{ s = 0; for (i = 1; i <= NF; i++) s += $i * $i
    print (sqrt(s / NF) >= 327.68) ? 1 : 0 }'
}

# Seconds in which both recordings are loud, B moved by SHIFT bytes.
overlap_seconds() {
  awk -v shift="$SHIFT" -v f="$(frame_seconds)" '
    NR == FNR { a[FNR] = $1; next }
    { j = FNR + int(shift / 440); if (a[j] && $1) n++ }
    END { printf "%.2f", n * f }' <(loud_frames "$A") <(loud_frames "$B")
}

# Seconds from the byte position $2 of the recording $1 to its first loud
# frame after it; 999 when there is none.
first_loud_after() {
  tail -c +"$(($2 / 2 * 2 + 1))" "$1" | od -v -An -t d2 -w440 | awk -v f="$(frame_seconds)" '
    { s = 0; for (i = 1; i <= NF; i++) s += $i * $i
      if (!found && sqrt(s / NF) >= 327.68) { printf "%.2f", (NR - 1) * f; found = 1 } }
    END { if (!found) print 999 }'
}

# The byte position of the last loud frame of the recording $1.
last_loud() {
  od -v -An -t d2 -w440 "$1" | awk '{ s = 0; for (i = 1; i <= NF; i++) s += $i * $i
    if (sqrt(s / NF) >= 327.68) last = NR } END { print last * 440 }'
}

PID_null=
PID_other=
# Starts VOXIRA on the sink $1 with the arguments $2...; sets PID_<sink>.
start_on() {
  local sink=$1
  shift
  PULSE_SINK=$sink env --default-signal=INT,TERM "$VOXIRA" "$@" </dev/null \
    >"$WORK/out.$sink" 2>"$WORK/err.$sink" &
  printf -v "PID_$sink" %s "$!"
  track_pid "$!"
}

# Waits at most $2 seconds for the run on the sink $1; sets CODE.
wait_on() {
  local pid_name="PID_$1" i
  for ((i = 0; i < $2 * 20; i++)); do
    kill -0 "${!pid_name}" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "${!pid_name}" 2>/dev/null; then
    fail "$WHAT: the run on $1 still runs after $2 s"
    kill -KILL "${!pid_name}"
  fi
  CODE=0
  { wait "${!pid_name}" || CODE=$?; } 2>/dev/null
  forget_pid "${!pid_name}"
  [[ -z "$(cat "$WORK/out.$1" "$WORK/err.$1")" ]] || fail "$WHAT: the run on $1 printed something"
}

# Returns once the recording $1 has been loud after its byte position $2 and
# has then played $3 seconds more.
wait_heard() {
  RECORDING=$1
  wait_until 20 heard_since "$2" || fail "$WHAT: nothing heard"
  wait_recorded "$3"
}

# The texts. The reading: the eight sentences of the rhythm test, one a
# line. The long chunk: sentences that each end in a number, which the
# reader does not cut after, so that it is read as one text.
paragraph_sentences | sed 's/$/\r/' >"$WORK/reading.txt"
for i in $(seq 12 21); do printf 'The next train leaves from platform %d. ' "$i"; done >"$WORK/chunk.txt"
tail_text="What time is it now?"

# What each sounds like alone: voiced seconds of the English voice's own
# reading.
alone() {
  voice_recording "$1" "$WORK/alone.raw"
  voiced_seconds "$WORK/alone.raw"
}
printf '%s' "$tail_text" >"$WORK/tail.txt"
reading_alone=$(alone "$WORK/reading.txt")
chunk_alone=$(alone "$WORK/chunk.txt")
tail_alone=$(alone "$WORK/tail.txt")
longest_sentence=$(
  paragraph_sentences | while read -r sentence; do
    printf '%s\n' "$sentence" >"$WORK/sentence.txt"
    voice_seconds "$WORK/sentence.txt"
  done | sort -n | tail -1
)
printf '%s\n' "The next train leaves from platform 21." >"$WORK/sentence.txt"
chunk_sentence=$(voice_seconds "$WORK/sentence.txt")

# A case's verdict: "ok: $WHAT: $1" unless one of its checks failed since
# its begin_case.
begin_case() {
  WHAT=$1
  CASE_FAILURES=$FAILURES
}
end_case() {
  ((FAILURES > CASE_FAILURES)) || pass "$WHAT: $1"
}

# True when the voiced seconds $1 are within 95% and 105% of $2 (nothing
# lost, nothing said twice).
in_full() {
  within_ratio "$1" "$2" 0.95 1.05
}

# The tail started $3 s into the speech of "$1" ($2: its voiced seconds
# alone; $4: its longest sentence).
tail_during() {
  local text=$1 text_alone=$2 into=$3 longest=$4 launch_b heard_after
  record_both
  SHIFT=$(shift_bytes)
  start_on null "$text"
  wait_heard "$A" 0 "$into"
  read -r _ launch_b <<<"$(positions)"
  start_on other "$tail_text"
  wait_on other 60
  wait_on null 60
  stop_both
  heard_after=$(first_loud_after "$B" "$launch_b")
  overlap=$(overlap_seconds)
  at_most "$overlap" 0.2 || fail "$WHAT: ${overlap}s of overlap"
  at_most "$heard_after" "$(awk -v l="$longest" 'BEGIN { print l + 1 }')" ||
    fail "$WHAT: the tail heard ${heard_after}s after its start (longest sentence ${longest}s)"
  in_full "$(voiced_seconds "$A")" "$text_alone" ||
    fail "$WHAT: $(voiced_seconds "$A")s of the text heard, ${text_alone}s alone"
  in_full "$(voiced_seconds "$B")" "$tail_alone" ||
    fail "$WHAT: $(voiced_seconds "$B")s of the tail heard, ${tail_alone}s alone"
  (($(last_loud "$A") - SHIFT > $(last_loud "$B"))) || fail "$WHAT: the text did not go on after the tail"
  end_case "heard ${heard_after}s after its start, ${overlap}s of overlap"
}

begin_case "a tail during a reading"
tail_during "$WORK/reading.txt" "$reading_alone" 2 "$longest_sentence"

begin_case "a tail during a long chunk"
tail_during "$WORK/chunk.txt" "$chunk_alone" 2 "$chunk_sentence"

begin_case "two readings"
record_both
SHIFT=$(shift_bytes)
start_on null "$WORK/reading.txt"
wait_heard "$A" 0 0.5
start_on other "$WORK/reading.txt"
wait_on null 90
wait_on other 90
stop_both
overlap=$(overlap_seconds)
at_most "$overlap" 0.2 || fail "$WHAT: ${overlap}s of overlap"
in_full "$(voiced_seconds "$A")" "$reading_alone" || fail "$WHAT: the first not heard in full"
in_full "$(voiced_seconds "$B")" "$reading_alone" || fail "$WHAT: the second not heard in full"
# Alternating: the second began before the first ended.
(($(last_loud "$A") - SHIFT > $(first_loud_after "$B" 0 | awk '{ printf "%d", $1 * 44100 }'))) ||
  fail "$WHAT: the second waited for the whole of the first"
end_case "${overlap}s of overlap"

# A reading is stopped (or killed) in the middle of a sentence, with a tail
# waiting behind it. Sets HANDED: seconds from the stop to the tail's first
# sound, by the sink's clock.
holder_fails() {
  local signal=$1 stop_b
  record_both
  SHIFT=$(shift_bytes)
  start_on null "$WORK/reading.txt"
  wait_heard "$A" 0 1.2
  start_on other "$tail_text"
  sleep 0.3
  wait_until 2 voxira_streams_are 1 || fail "$WHAT: the waiting run has a stream"
  kill -"$signal" "$PID_null"
  read -r _ stop_b <<<"$(positions)"
  wait_on other 30
  HANDED=$(first_loud_after "$B" "$stop_b")
}

begin_case "a stopped reading"
holder_fails STOP
at_most "$HANDED" 5 || fail "$WHAT: the tail heard ${HANDED}s after the stop"
kill -CONT "$PID_null"
wait_on null 60
stop_both
overlap=$(overlap_seconds)
at_most "$overlap" 0.2 || fail "$WHAT: ${overlap}s of overlap"
# Continued, the reading goes on from the clause it was in.
within_ratio "$(voiced_seconds "$A")" "$reading_alone" 0.97 1.25 ||
  fail "$WHAT: $(voiced_seconds "$A")s heard of the reading, ${reading_alone}s alone"
end_case "the tail heard ${HANDED}s after the stop, ${overlap}s of overlap"

begin_case "a killed reading"
holder_fails KILL
wait_on null 5
stop_both
at_most "$HANDED" 1 || fail "$WHAT: the tail heard ${HANDED}s after the kill"
end_case "the tail heard ${HANDED}s after the kill"

# A run that waits ends at once on each signal, with exit code 0.
for signal in TERM INT HUP; do
  begin_case "SIG$signal while waiting"
  record_both
  start_on null "$WORK/reading.txt"
  wait_heard "$A" 0 0.5
  start_on other "$tail_text"
  sleep 0.5
  start=$(now)
  kill -"$signal" "$PID_other"
  wait_on other 5
  ended=$(seconds_since "$start")
  [[ "$CODE" == 0 ]] || fail "$WHAT: exit code $CODE"
  at_most "$ended" 1 || fail "$WHAT: ended ${ended}s after the signal"
  kill -TERM "$PID_null"
  wait_on null 5
  stop_both
  end_case "ended ${ended}s after it, exit code 0"
done

finish
