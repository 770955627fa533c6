#!/usr/bin/env bash
# The real voxira reading aloud into a private PulseAudio server while things
# fail: the server absent from the start; the program stopped by SIGINT or
# SIGTERM in the middle of a 10 MB line or a 100 KB tail; memory running
# out; in the middle of a file the server frozen, the program itself
# stopped, the server killed and another started, the server killed for
# good. Every run ends within a bound, prints nothing but the program's own
# error lines, and speaks what it still can: all of the text, unless the
# audio output is gone for good.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../e2e/audio_frames.sh"
cd "$WORK"

for i in one two three four five six seven eight; do
  printf 'This is sentence number %s of a short story. ' "$i"
done >story.txt
(
  set +o pipefail  # yes and tr end on a broken pipe
  yes 'Here is one sentence. And here is another one!' | tr '\n' ' ' | head -c 10M
) >line-10mb.txt
long_tail=$(printf 'word %.0s' {1..20000})  # 100 000 bytes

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

# The audio path falters in the middle of a 15-sentence file (about 45 s of
# speech), 4 s in: the server is frozen, the program itself is stopped, the
# server dies and a new one starts. Each time the whole text is heard: the
# voiced seconds (silent 10 ms frames left out) of what the sink played are
# at least 97% of espeak-ng's own reading of the file, the run prints
# nothing and exits 0. What the frozen server had queued may be heard a
# second time, and so may the start of the sentence a dying server cut off.
make_fifteen_sentences

# what | who is stopped 4 s in (server or voxira) | for how many seconds
cases=(
  "server frozen for 8 s|server|8"
  "program stopped for 6 s|voxira|6"
)
for case in "${cases[@]}"; do
  IFS='|' read -r WHAT who length <<<"$case"
  start_recording "$WORK/heard.raw"
  start_voxira fifteen.txt
  start=$(date +%s.%N)
  sleep 4
  pid=$VOXIRA_PID
  [[ "$who" == server ]] && pid=$SERVER_PID
  kill -STOP "$pid"
  sleep "$length"
  kill -CONT "$pid"
  wait_voxira 90 "$start"
  stop_recording
  expect_whole_text "$WORK/heard.raw"
done

# The server dies 4 s in and a new one starts 1 s later: the interrupted
# sentence is spoken again from its start on the new server, then the rest.
WHAT="server killed, another one started 1 s later"
start_recording "$WORK/before.raw"
old_recorder=$RECORDER_PID
start_voxira fifteen.txt
start=$(date +%s.%N)
sleep 4
kill -KILL "$SERVER_PID"
{ wait "$SERVER_PID" "$old_recorder" || true; } 2>/dev/null
forget_pid "$SERVER_PID"
forget_pid "$old_recorder"
sleep 1
start_server
start_recording "$WORK/after.raw"
wait_voxira 90 "$start"
stop_recording
expect_whole_text "$WORK/before.raw" "$WORK/after.raw"

# The server dies for good. After its reconnection window the engine gives
# up: the text being spoken is not reported as heard, the next voice object
# cannot be made, so the one error line appears, and the run ends with 0.
WHAT="server killed for good"
start_voxira fifteen.txt
start=$(date +%s.%N)
sleep 4
kill -KILL "$SERVER_PID"
{ wait "$SERVER_PID" || true; } 2>/dev/null
forget_pid "$SERVER_PID"
wait_voxira 60 "$start"
before=$FAILURES
[[ "$CODE" == 0 && -z "$OUT" ]] || fail "$WHAT: exit code $CODE, printed '$OUT'"
[[ "$ERR" == "VOXIRA ERROR: Speech engine failed to initialize!" ]] || fail "$WHAT: stderr '$ERR'"
at_most "$ELAPSED" 45 || fail "$WHAT: took ${ELAPSED}s"
((FAILURES > before)) || pass "$WHAT: the error line once, ended after ${ELAPSED}s"
finish
