#!/usr/bin/env bash
# VOXIRA never keeps anyone waiting. A text too long to synthesise in a
# moment starts to sound at once, because synthesis streams into playback.
# Stopped by SIGINT or SIGTERM while it speaks, VOXIRA ends at once and its
# stream leaves the server with it. When the server stops answering in the
# middle of a text and then answers again, the text goes on; when it never
# answers from the start, the two error lines appear after a few seconds.
# The server is frozen with SIGSTOP for that. (A server that dies is a fault
# test: tests/fault/audio_faults.sh.)
source "$(dirname "$0")/lib.sh"
start_server

# About three hours of speech, which espeak-ng takes seconds to synthesise;
# it still fits in one argument (at most 128 KiB).
long=$(for i in $(seq 4000); do printf 'Here comes word number %d. ' "$i"; done)

voxira_streams() {
  pactl list sink-inputs | grep -c 'application.name = "VOXIRA"' || true
}

# Starts VOXIRA on the long text in the background, with the default action
# for the signals that a non-interactive shell would have it ignore.
start_voxira() {
  env --default-signal=INT,TERM "$VOXIRA" "$long" </dev/null >"$WORK/out" 2>"$WORK/err" &
  VOXIRA_PID=$!
  PIDS+=("$VOXIRA_PID")
}

# Waits for the background VOXIRA; sets CODE and ELAPSED (seconds since $1).
wait_voxira() {
  CODE=0
  wait "$VOXIRA_PID" || CODE=$?
  forget_pid "$VOXIRA_PID"
  ELAPSED=$(awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
}

at_most() { awk -v s="$1" -v max="$2" 'BEGIN { exit !(s <= max) }'; }

# signal | exit code of a process it ends
for case in "INT|130" "TERM|143"; do
  signal=${case%%|*}
  want_code=${case#*|}
  start_recording "$WORK/recording.raw"
  launched_at=$(stat -c %s "$WORK/recording.raw")
  start_voxira
  sleep 1.5
  [[ "$(voxira_streams)" == 1 ]] || fail "SIG$signal: no VOXIRA stream while speaking"
  start=$(date +%s.%N)
  kill -"$signal" "$VOXIRA_PID"
  wait_voxira "$start"
  [[ "$CODE" == "$want_code" ]] || fail "SIG$signal: exit code $CODE"
  at_most "$ELAPSED" 1 || fail "SIG$signal: took ${ELAPSED}s to end"
  stop_recording
  [[ "$(voxira_streams)" == 0 ]] || fail "SIG$signal: a VOXIRA stream was left behind"
  # Two bytes a sample: the recorder's position when VOXIRA was launched.
  first=$(awk -v lead="$(leading_silence "$WORK/recording.raw")" -v at="$launched_at" \
    -v rate="$RATE" 'BEGIN { printf "%.3f", lead - at / (2 * rate) }')
  at_most "$first" 1 || fail "SIG$signal: first sound ${first}s after the launch"
  pass "SIG$signal: first sound after ${first}s, ended ${ELAPSED}s after the signal"
done

# The server freezes for 3 s in the middle of the text, then thaws: the
# text goes on, and SIGTERM still ends the run at once.
start_voxira
sleep 1.5
kill -STOP "$SERVER_PID"
sleep 3
kill -CONT "$SERVER_PID"
sleep 1
start_recording "$WORK/recording.raw"
sleep 1
stop_recording
kill -0 "$VOXIRA_PID" 2>/dev/null || fail "frozen server: VOXIRA ended while the text was unfinished"
[[ "$(peak_level "$WORK/recording.raw")" != 0.000000 ]] || fail "frozen server: silence after the thaw"
start=$(date +%s.%N)
kill -TERM "$VOXIRA_PID"
wait_voxira "$start"
[[ "$CODE" == 143 ]] || fail "frozen server: exit code $CODE after SIGTERM"
[[ -z "$(cat "$WORK/out" "$WORK/err")" ]] || fail "frozen server: printed $(cat "$WORK/out" "$WORK/err")"
at_most "$ELAPSED" 1 || fail "frozen server: took ${ELAPSED}s to end after SIGTERM"
pass "frozen server: went on speaking after the thaw"

# The server is frozen before VOXIRA starts: it accepts the connection but
# never answers.
kill -STOP "$SERVER_PID"
start_voxira
start=$(date +%s.%N)
wait_voxira "$start"
kill -CONT "$SERVER_PID"
want=$'VOXIRA ERROR: Speech engine failed to initialize!\nVOXIRA ERROR: Error: no compatible speech engine found.'
[[ "$(cat "$WORK/err")" == "$want" ]] || fail "unanswering server: stderr was '$(cat "$WORK/err")'"
[[ "$CODE" == 0 ]] || fail "unanswering server: exit code $CODE"
at_most "$ELAPSED" 5 || fail "unanswering server: took ${ELAPSED}s to end"
pass "unanswering server: failed after ${ELAPSED}s"

finish
