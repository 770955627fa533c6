#!/usr/bin/env bash
# The real voxira reading aloud into a private PulseAudio server while things
# fail: the server absent from the start, stopped (frozen) in the middle of
# a file, killed in the middle of a file and started again; the program
# stopped by SIGINT or SIGTERM in the middle of a 10 MB line or a 100 KB
# tail; memory running out. Every run ends within a bound, prints nothing
# but the program's own error lines, and speaks what it still can.
source "$(dirname "$0")/lib.sh"
cd "$WORK"

for i in one two three four five six seven eight; do
  printf 'This is sentence number %s of a short story. ' "$i"
done >story.txt
(
  set +o pipefail  # yes and tr end on a broken pipe
  yes 'Here is one sentence. And here is another one!' | tr '\n' ' ' | head -c 10M
) >line-10mb.txt
long_tail=$(printf 'word %.0s' {1..20000})  # 100 000 bytes

# Starts voxira on its arguments in the background, with the default action
# for the signals that a non-interactive shell would have it ignore.
start_voxira() {
  env --default-signal=INT,TERM "$VOXIRA" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  VOXIRA_PID=$!
  PIDS+=("$VOXIRA_PID")
}

# Waits at most $1 seconds for the background voxira; sets CODE and ELAPSED
# (seconds since $2, a date +%s.%N).
wait_voxira() {
  local i
  for ((i = 0; i < $1 * 20; i++)); do
    kill -0 "$VOXIRA_PID" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$VOXIRA_PID" 2>/dev/null; then
    fail "$WHAT: still running after $1s"
    kill -KILL "$VOXIRA_PID"
  fi
  CODE=0
  wait "$VOXIRA_PID" || CODE=$?
  forget_pid "$VOXIRA_PID"
  ELAPSED=$(awk -v a="$2" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
}

# No server at all: the two error lines, nothing spoken, at once.
WHAT="no audio server"
PULSE_SERVER=unix:$WORK/missing run_bounded 20 "$VOXIRA" story.txt
want=$'VOXIRA ERROR: Speech engine failed to initialize!\nVOXIRA ERROR: Error: no compatible speech engine found.'
[[ "$ERR" == "$want" ]] || fail "$WHAT: stderr '$ERR'"
[[ -z "$OUT" && "$CODE" == 0 ]] || fail "$WHAT: exit code $CODE, stdout '$OUT'"
at_most "$ELAPSED" 5 || fail "$WHAT: took ${ELAPSED}s"
pass "$WHAT: ended after ${ELAPSED}s"

start_server

# Stopped by a signal while speaking. signal | exit code | what is spoken
cases=(
  "INT|130|line-10mb.txt"
  "TERM|143|story.txt"
  "TERM|143|$long_tail"
)
for case in "${cases[@]}"; do
  IFS='|' read -r signal want_code text <<<"$case"
  WHAT="SIG$signal while speaking ${text:0:20}"
  start_recording "$WORK/recording.raw"
  start_voxira "$text"
  sleep 3
  [[ "$(voxira_streams)" == 1 ]] || fail "$WHAT: no VOXIRA stream while speaking"
  start=$(date +%s.%N)
  kill -"$signal" "$VOXIRA_PID" 2>/dev/null || fail "$WHAT: had already ended"
  wait_voxira 10 "$start"
  stop_recording
  [[ "$CODE" == "$want_code" ]] || fail "$WHAT: exit code $CODE"
  [[ -z "$OUT$ERR" ]] || fail "$WHAT: printed '$OUT$ERR'"
  at_most "$ELAPSED" 1 || fail "$WHAT: took ${ELAPSED}s to end"
  [[ "$(peak_level "$WORK/recording.raw")" != 0.000000 ]] || fail "$WHAT: nothing was heard"
  sleep 0.3
  [[ "$(voxira_streams)" == 0 ]] || fail "$WHAT: a stream was left behind"
  pass "$WHAT: ended after ${ELAPSED}s"
done

# Invalid UTF-8 is spoken as the bytes stand, without complaint.
WHAT="tail of invalid UTF-8"
run_recorded $'caf\xc3 \xff\xfe na\xefve, voil\xe0 une phrase.'
[[ "$CODE" == 0 && -z "$OUT$ERR" ]] || fail "$WHAT: exit code $CODE, printed '$OUT$ERR'"
[[ "$PEAK" != 0.000000 ]] || fail "$WHAT: nothing was heard"
at_most "$ELAPSED" 20 || fail "$WHAT: took ${ELAPSED}s"
pass "$WHAT: ${SPOKEN}s of speech"

# Memory runs out: the file's one line goes on with 1 GiB of NUL bytes (a
# sparse file), read with 600 MB of address space, where a run needs about
# 250 MB. The run ends at once, silently and with exit code 0, and the
# sentence cut off before is heard.
WHAT="memory runs out while reading a file"
printf 'First sentence here. And a second one. ' >huge.txt
truncate -s +1G huge.txt
LAUNCH=(bash -c 'ulimit -v 600000 && exec "$0" "$@"')
run_recorded huge.txt
LAUNCH=()
[[ "$CODE" == 0 && -z "$OUT$ERR" ]] || fail "$WHAT: exit code $CODE, printed '$OUT$ERR'"
awk -v s="$SPOKEN" 'BEGIN { exit !(s >= 0.5) }' || fail "$WHAT: only ${SPOKEN}s heard"
at_most "$ELAPSED" 20 || fail "$WHAT: took ${ELAPSED}s"
pass "$WHAT: ${SPOKEN}s heard, ended after ${ELAPSED}s"

# The server freezes in the middle of the file: every write blocks. The text
# being spoken is given up after a few seconds, and so is the rest.
WHAT="server frozen while reading a file"
start_voxira story.txt
sleep 2
kill -STOP "$SERVER_PID"
start=$(date +%s.%N)
wait_voxira 30 "$start"
kill -CONT "$SERVER_PID"
[[ "$CODE" == 0 && -z "$OUT$ERR" ]] || fail "$WHAT: exit code $CODE, printed '$OUT$ERR'"
at_most "$ELAPSED" 15 || fail "$WHAT: took ${ELAPSED}s"
pass "$WHAT: ended ${ELAPSED}s after the freeze"

# The server dies in the middle of the file and a new one takes its place:
# the rest of the file is heard on the new one. Last, as it replaces the
# server.
WHAT="server killed while reading a file, then started again"
start_voxira story.txt
sleep 2
kill -KILL "$SERVER_PID"
{ wait "$SERVER_PID" || true; } 2>/dev/null
forget_pid "$SERVER_PID"
start=$(date +%s.%N)
start_server
start_recording "$WORK/recording.raw"
wait_voxira 60 "$start"
stop_recording
[[ "$CODE" == 0 && -z "$OUT$ERR" ]] || fail "$WHAT: exit code $CODE, printed '$OUT$ERR'"
spoken=$(speech_seconds "$WORK/recording.raw")
awk -v s="$spoken" 'BEGIN { exit !(s >= 3) }' || fail "$WHAT: only ${spoken}s heard after the restart"
pass "$WHAT: ${spoken}s heard on the new server, ended after ${ELAPSED}s"
finish
