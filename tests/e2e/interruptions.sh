#!/usr/bin/env bash
# VOXIRA never keeps anyone waiting. A text too long to synthesise in a
# moment starts to sound at once, because synthesis streams into playback.
# Stopped by SIGINT or SIGTERM while it speaks, VOXIRA ends at once and its
# stream leaves the server with it. When the server stops answering in the
# middle of a text and then answers again, the text goes on; when it never
# answers from the start, the two error lines appear after a few seconds.
# The server is frozen with SIGSTOP for that. (A server that dies is a fault
# test: tests/fault/audio_faults.sh.)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_server

# About three hours of speech, which espeak-ng takes seconds to synthesise;
# it still fits in one argument (at most 128 KiB).
long=$(for i in $(seq 4000); do printf 'Here comes word number %d. ' "$i"; done)

# signal | exit code of a process it ends
for case in "INT|130" "TERM|143"; do
  signal=${case%%|*}
  WHAT="SIG$signal"
  interrupt_while_speaking "$signal" "${case#*|}" 1.5 "$long"
  at_most "$FIRST" 1 || fail "$WHAT: first sound ${FIRST}s after the launch"
  pass "$WHAT: first sound after ${FIRST}s, ended ${ELAPSED}s after the signal"
done

# The server freezes for 3 s in the middle of the text, then thaws: the
# text goes on, and SIGTERM still ends the run at once. Going on means that
# within 5 s of the sink's clock after the thaw more is heard than the
# stream can have held when the server froze (half a second): that much
# can only be new speech. Where in those 5 s it comes is the server's
# business: on a busy machine a thawed null sink makes up for the time it
# stood still faster than a client refills its stream, so it may first play
# what was queued and then a second or two of silence.
WHAT="frozen server"
before=$FAILURES
start_recording "$WORK/recording.raw"
start_voxira "$long"
wait_into_speech 1.5 || true
frozen=$(recorded_bytes)
kill -STOP "$SERVER_PID"
sleep 3
kill -CONT "$SERVER_PID"
wait_until 10 server_answers || fail "$WHAT: the server did not answer after the thaw"
heard=0
for ((step = 0; step < 10; step++)); do
  wait_recorded 0.5 || break
  heard=$(voiced_since "$frozen")
  at_least "$heard" 1 && break
done
at_least "$heard" 1 || fail "$WHAT: only ${heard}s heard in the 5 s after the thaw"
stop_recording
if voxira_ended; then fail "$WHAT: VOXIRA ended while the text was unfinished"; fi
start=$(now)
kill -TERM "$VOXIRA_PID"
wait_voxira 10 "$start"
[[ "$CODE" == 143 ]] || fail "$WHAT: exit code $CODE after SIGTERM"
[[ -z "$OUT$ERR" ]] || fail "$WHAT: printed $OUT$ERR"
at_most "$ELAPSED" 1 || fail "$WHAT: took ${ELAPSED}s to end after SIGTERM"
((FAILURES > before)) || pass "$WHAT: went on speaking after the thaw"

# The server is frozen before VOXIRA starts: it accepts the connection but
# never answers.
WHAT="unanswering server"
kill -STOP "$SERVER_PID"
start_voxira "$long"
start=$(now)
wait_voxira 20 "$start"
kill -CONT "$SERVER_PID"
expect_no_engine 5

finish
