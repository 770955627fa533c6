#!/usr/bin/env bash
# With no audio server to reach and no ALSA device, VOXIRA prints its two
# error lines in order and nothing else, says nothing, exits with 0 and does
# so within a couple of seconds. A private server records meanwhile, to show
# that no sound reaches the machine's default server either. With no server
# but an ALSA device, VOXIRA plays to ALSA.
source "$(dirname "$0")/lib.sh"
start_server

want=$'VOXIRA ERROR: Speech engine failed to initialize!\nVOXIRA ERROR: Error: no compatible speech engine found.'
printf 'not a server\n' >"$WORK/not-a-socket"
# PULSE_SERVER for VOXIRA | what it stands for
cases=(
  "unix:$WORK/missing|a socket that does not exist"
  "unix:$WORK/not-a-socket|a plain file in the socket's place"
)
for case in "${cases[@]}"; do
  server=${case%%|*}
  what=${case#*|}
  LAUNCH=(env "PULSE_SERVER=$server")
  run_recorded Hello world
  [[ "$ERR" == "$want" ]] || fail "$what: stderr was '$ERR'"
  [[ -z "$OUT" ]] || fail "$what: stdout was '$OUT'"
  [[ "$CODE" == 0 ]] || fail "$what: exit code $CODE"
  [[ "$PEAK" == 0.000000 ]] || fail "$what: sound was recorded (peak $PEAK)"
  awk -v s="$ELAPSED" 'BEGIN { exit !(s < 2) }' || fail "$what: took ${ELAPSED}s"
  pass "$what: ended after ${ELAPSED}s"
done

# No server, but an ALSA device: ALSA's file plugin in front of its null
# device stands in for a sound card, and keeps what was played.
what="no server, an ALSA device"
cat >"$WORK/alsa-device.conf" <<CONF
pcm.!default {
  type file
  slave.pcm { type null }
  file "$WORK/played.raw"
  format raw
}
CONF
CODE=0
ALSA_CONFIG_PATH="$WORK/alsa-device.conf" PULSE_SERVER="unix:$WORK/missing" \
  "$VOXIRA" Hello world </dev/null >"$WORK/out" 2>"$WORK/err" || CODE=$?
printf 'Hello world' >"$WORK/hello.txt"
want_seconds=$(espeak_seconds "$WORK/hello.txt")
[[ -z "$(cat "$WORK/out" "$WORK/err")" && "$CODE" == 0 ]] ||
  fail "$what: exit code $CODE, printed '$(cat "$WORK/out" "$WORK/err")'"
if [[ -s "$WORK/played.raw" ]] && within_ratio "$(speech_seconds "$WORK/played.raw")" "$want_seconds" 0.9 1.1; then
  pass "$what: $(speech_seconds "$WORK/played.raw")s of speech played, espeak-ng ${want_seconds}s"
else
  fail "$what: nothing like ${want_seconds}s of speech reached the device"
fi

# Messages that nobody reads do not change the exit code: a reader that has
# gone (the write would raise SIGPIPE) or a closed stream.
export PULSE_SERVER="unix:$WORK/missing"
before=$FAILURES
(sleep 0.3; c=0; "$VOXIRA" "/?" || c=$?; echo "$c" >"$WORK/code") | true
[[ "$(cat "$WORK/code")" == 0 ]] || fail "about text into a closed pipe: exit code $(cat "$WORK/code")"
(sleep 0.3; c=0; "$VOXIRA" Hello 2>&1 || c=$?; echo "$c" >"$WORK/code") | true
[[ "$(cat "$WORK/code")" == 0 ]] || fail "error lines into a closed pipe: exit code $(cat "$WORK/code")"
code=0
"$VOXIRA" "/?" >&- 2>&- || code=$?
[[ "$code" == 0 ]] || fail "closed stdout and stderr: exit code $code"
((FAILURES > before)) || pass "unread messages leave the exit code at 0"
finish
