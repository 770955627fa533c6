#!/usr/bin/env bash
# The real voxira reading aloud into a private PulseAudio server while things
# fail: the server absent from the start; the program stopped by SIGINT or
# SIGTERM in the middle of a 10 MB line or a 100 KB tail; memory running
# out (told as the engine's failure); in the middle of a file the server
# frozen, the program itself stopped, the server killed and another started
# (with the English voice and with espeak-ng's German), the server killed
# for good. Every run ends within a bound, prints nothing but the program's
# own error lines, and speaks what it still can: all of the text, unless the
# audio output is gone for good.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
cd "$WORK"

for i in one two three four five six seven eight; do
  printf 'This is sentence number %s of a short story. ' "$i"
done >story.txt
repeated_line 'Here is one sentence. And here is another one!' ' ' $((10 * 1024 * 1024)) >line-10mb.txt

# No server at all: the two error lines, nothing spoken, at once.
WHAT="no audio server"
PULSE_SERVER=unix:$WORK/missing run_bounded 20 "$VOXIRA" story.txt
expect_no_engine 5

start_server

# Stopped by a signal 3 s into the speech. signal | exit code | what is spoken
cases=(
  "INT|130|line-10mb.txt"
  "TERM|143|story.txt"
  "TERM|143|$(word_tail)"
)
for case in "${cases[@]}"; do
  IFS='|' read -r signal want_code text <<<"$case"
  WHAT="SIG$signal while speaking ${text:0:20}"
  before=$FAILURES
  interrupt_while_speaking "$signal" "$want_code" 3 "$text"
  ((FAILURES > before)) || pass "$WHAT: ended after ${ELAPSED}s"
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
# shellcheck disable=SC2016 # the inner shell's words
LAUNCH=(bash -c 'ulimit -v 600000 && exec "$0" "$@"')
run_recorded huge.txt
LAUNCH=()
# The reading ends there, told as the engine's failure, once.
before=$FAILURES
[[ "$CODE" == 0 && -z "$OUT" ]] || fail "$WHAT: exit code $CODE, printed '$OUT'"
[[ "$ERR" == "$(engine_lost_line)" ]] || fail "$WHAT: stderr '$ERR'"
at_least "$SPOKEN" 0.5 || fail "$WHAT: only ${SPOKEN}s heard"
at_most "$ELAPSED" 20 || fail "$WHAT: took ${ELAPSED}s"
((FAILURES > before)) || pass "$WHAT: ${SPOKEN}s heard, the error line once, ended after ${ELAPSED}s"

# The audio path falters in the middle of a 15-sentence file (about 45 s of
# speech), 4 s in: the server is frozen, the program itself is stopped, the
# server dies and a new one starts. Each time the whole text is heard: the
# voiced seconds (silent 10 ms frames left out) of what the sink played are
# at least 97% of the voice's own reading of the file, the run prints
# nothing and exits 0. What the frozen server had queued may be heard a
# second time, and so may the start of the sentence a dying server cut off.
fifteen_sentences >fifteen.txt
voice_recording fifteen.txt reference.raw
REFERENCE=$(voiced_seconds reference.raw)

# what | who is stopped 4 s in (server or voxira) | for how many seconds
cases=(
  "server frozen for 8 s|server|8"
  "program stopped for 6 s|voxira|6"
)
for case in "${cases[@]}"; do
  IFS='|' read -r WHAT who length <<<"$case"
  start_recording "$WORK/heard.raw"
  start_voxira fifteen.txt
  start=$(now)
  wait_into_speech 4 || true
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
# Once with each voice of restart_voices.
mapfile -t voices < <(restart_voices)
for voice in "${voices[@]}"; do
  use_voice "$voice" fifteen.txt
  WHAT="$VOICE: server killed, another one started 1 s later"
  # shellcheck disable=SC2016 # expanded when the kill runs
  restart_row fifteen.txt 4 'kill_server "$RECORDER_PID"' start_server ||
    echo "note: $WHAT: the recorder failed after the restart"
  expect_whole_text "$WORK/before.raw" "$WORK/after.raw"
done
LAUNCH=()

# The server dies for good 4 s in. After its reconnection window the engine
# gives up: the text being spoken is not reported as heard, the next voice
# object cannot be made, so the one error line appears, and the run ends
# with 0.
WHAT="server killed for good"
start_recording "$WORK/before.raw"
start_voxira fifteen.txt
start=$(now)
wait_into_speech 4 || true
kill_server "$RECORDER_PID"
wait_voxira 60 "$start"
expect_engine_lost 45
finish
