#!/usr/bin/env bash
# VOXIRA never outstays its welcome. Stopped by SIGINT or SIGTERM while it
# speaks, it ends at once and its stream leaves the server with it. When the
# server stops answering in the middle of a text, the text is given up after
# a few seconds; when it never answers from the start, the two error lines
# appear after a few seconds. The server is frozen with SIGSTOP for that.
source "$(dirname "$0")/lib.sh"
start_server

long=$(for i in $(seq 40); do printf 'Here comes word number %d. ' "$i"; done)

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
  start_voxira
  sleep 1.5
  [[ "$(voxira_streams)" == 1 ]] || fail "SIG$signal: no VOXIRA stream while speaking"
  start=$(date +%s.%N)
  kill -"$signal" "$VOXIRA_PID"
  wait_voxira "$start"
  [[ "$CODE" == "$want_code" ]] || fail "SIG$signal: exit code $CODE"
  at_most "$ELAPSED" 1 || fail "SIG$signal: took ${ELAPSED}s to end"
  sleep 0.3
  [[ "$(voxira_streams)" == 0 ]] || fail "SIG$signal: a VOXIRA stream was left behind"
  pass "SIG$signal: ended after ${ELAPSED}s"
done

# The server freezes in the middle of the text.
start_voxira
sleep 1.5
kill -STOP "$SERVER_PID"
start=$(date +%s.%N)
wait_voxira "$start"
kill -CONT "$SERVER_PID"
[[ "$CODE" == 0 ]] || fail "frozen server: exit code $CODE"
[[ -z "$(cat "$WORK/out" "$WORK/err")" ]] || fail "frozen server: printed $(cat "$WORK/out" "$WORK/err")"
at_most "$ELAPSED" 8 || fail "frozen server: took ${ELAPSED}s to end"
pass "frozen server: gave up after ${ELAPSED}s"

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
