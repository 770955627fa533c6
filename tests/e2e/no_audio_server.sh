#!/usr/bin/env bash
# With no audio server to reach and no ALSA device, VOXIRA prints its two
# error lines in order and nothing else, says nothing, exits with 0 and does
# so within a couple of seconds. A private server records meanwhile, to show
# that no sound reaches the machine's default server either. With no server
# but an ALSA device, VOXIRA plays to ALSA.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_server

printf 'not a server\n' >"$WORK/not-a-socket"
# PULSE_SERVER for VOXIRA | what it stands for
cases=(
  "unix:$WORK/missing|a socket that does not exist"
  "unix:$WORK/not-a-socket|a plain file in the socket's place"
)
for case in "${cases[@]}"; do
  WHAT=${case#*|}
  LAUNCH=(env "PULSE_SERVER=${case%%|*}")
  run_recorded Hello world
  [[ "$PEAK" == 0.000000 ]] || fail "$WHAT: sound was recorded (peak $PEAK)"
  expect_no_engine 2
done
LAUNCH=()

# No server, but an ALSA device: ALSA's file plugin in front of its null
# device stands in for a sound card, and keeps what was played.
WHAT="no server, an ALSA device"
cat >"$WORK/alsa-device.conf" <<CONF
pcm.!default {
  type file
  slave.pcm { type null }
  file "$WORK/played.raw"
  format raw
}
CONF
ALSA_CONFIG_PATH="$WORK/alsa-device.conf" PULSE_SERVER="unix:$WORK/missing" \
  run_bounded 30 "$VOXIRA" Hello world
printf 'Hello world' >"$WORK/hello.txt"
want_seconds=$(voice_seconds "$WORK/hello.txt")
[[ -z "$OUT$ERR" && "$CODE" == 0 ]] || fail "$WHAT: exit code $CODE, printed '$OUT$ERR'"
# The device gets the voice's own rate.
[[ -s "$WORK/played.raw" ]] &&
  sox -t raw -r "$(english_voice_rate)" -e signed-integer -b 16 -c 1 "$WORK/played.raw" "$WORK/played.wav"
if [[ -s "$WORK/played.raw" ]] && within_ratio "$(speech_seconds "$WORK/played.wav")" "$want_seconds" 0.9 1.1; then
  pass "$WHAT: $(speech_seconds "$WORK/played.wav")s of speech played, the voice itself ${want_seconds}s"
else
  fail "$WHAT: nothing like ${want_seconds}s of speech reached the device"
fi

# Messages that nobody reads do not change the exit code: a reader that has
# gone (the write raises SIGPIPE) or a closed stream. The pipe's reader ends
# before VOXIRA starts.
export PULSE_SERVER="unix:$WORK/missing"
before=$FAILURES
exec {gone}> >(true)
wait "$!"
code=0
"$VOXIRA" "/?" 1>&"$gone" || code=$?
[[ "$code" == 0 ]] || fail "about text into a closed pipe: exit code $code"
code=0
"$VOXIRA" Hello 1>&"$gone" 2>&1 || code=$?
[[ "$code" == 0 ]] || fail "error lines into a closed pipe: exit code $code"
exec {gone}>&-
code=0
"$VOXIRA" "/?" >&- 2>&- || code=$?
[[ "$code" == 0 ]] || fail "closed stdout and stderr: exit code $code"
((FAILURES > before)) || pass "unread messages leave the exit code at 0"
finish
