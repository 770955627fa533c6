# shellcheck shell=bash
# Running the program under test: in the foreground within a bound, or in
# the background while a test does something to it or to its sound server.
# Each run leaves its output in WORK and sets OUT, ERR (the last newline
# dropped), CODE and ELAPSED (seconds).

# Runs a command with stdin from the file $STDIN (default: nothing). A
# command still running after $1 seconds is killed, counts as a failure of
# $WHAT and leaves CODE at 124 or 137.
run_bounded() {
  local bound=$1 start
  shift
  start=$(now)
  CODE=0
  timeout --kill-after=2 "$bound" "$@" <"${STDIN:-/dev/null}" >"$WORK/out" 2>"$WORK/err" ||
    CODE=$?
  ELAPSED=$(seconds_since "$start")
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
  if ((CODE == 124 || CODE == 137)); then
    fail "${WHAT:-run}: still running after ${bound}s"
  fi
}

# Runs VOXIRA with the given arguments while recording, behind the command
# prefix in the LAUNCH array (another user, another environment), within
# 100 s; also sets SPOKEN (seconds of speech recorded) and PEAK.
run_recorded() {
  start_recording "$WORK/recording.raw"
  run_bounded 100 "${LAUNCH[@]}" "$VOXIRA" "$@"
  stop_recording
  # shellcheck disable=SC2034 # for the caller, as the comment says
  SPOKEN=$(speech_seconds "$WORK/recording.raw")
  # shellcheck disable=SC2034
  PEAK=$(peak_level "$WORK/recording.raw")
}

# Starts VOXIRA on its arguments in the background, behind the command
# prefix in the LAUNCH array, with the default action for the signals that a
# non-interactive shell would have it ignore. Sets VOXIRA_PID, and
# LAUNCHED_AT to the recorder's position (0 when nothing records). The
# prefix must exec VOXIRA in the end, so that VOXIRA_PID is VOXIRA's own.
start_voxira() {
  LAUNCHED_AT=0
  if kill -0 "${RECORDER_PID:-}" 2>/dev/null; then LAUNCHED_AT=$(recorded_bytes); fi
  env --default-signal=INT,TERM "${LAUNCH[@]}" "$VOXIRA" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  VOXIRA_PID=$!
  track_pid "$VOXIRA_PID"
}

# The voices that a fault test hears through a restarted sound server, one
# a line: a label | the LAUNCH prefix that makes VOXIRA speak with the voice
# | the function that records the voice's own reading of a text (as
# voice_recording does). English in the harness's locale, flite where it is
# installed; espeak-ng's German voice, which a German locale selects.
restart_voices() {
  printf '%s\n' "$(english_voice)||voice_recording" \
    "espeak-ng, German|env LANG=de_DE.UTF-8|espeak_german_recording"
}

# Makes VOXIRA speak with the voice of the line $1 of restart_voices from
# now on, and measures that voice's own reading of the text in file $2. Sets
# VOICE (the label), LAUNCH and REFERENCE (the voiced seconds of that
# reading, which expect_whole_text compares with).
#   use_voice LINE FILE
use_voice() {
  local prefix reference
  # shellcheck disable=SC2034 # for the caller, as the comment says
  IFS='|' read -r VOICE prefix reference <<<"$1"
  read -r -a LAUNCH <<<"$prefix"
  "$reference" "$2" "$WORK/reference.raw"
  # shellcheck disable=SC2034
  REFERENCE=$(voiced_seconds "$WORK/reference.raw")
}

# One restart row, with the voice use_voice chose: VOXIRA reads file $1,
# the command $3 kills the sound server $2 seconds into the speech, and the
# command $4 brings one back 1 s later. What played before the kill is in
# $WORK/before.raw, what played after the restart in $WORK/after.raw; the
# caller judges them. Returns 1 when the recorder failed after the restart
# (it got no samples, died or logged an error), which is the recorder's
# fault, not VOXIRA's. $3 and $4 are evaluated when they run, so that
# '"$RECORDER_PID"' in them names the recorder of that moment.
#   restart_row FILE SECONDS KILL RESTART
restart_row() {
  local start recorded=0
  start_recording "$WORK/before.raw"
  start_voxira "$1"
  start=$(now)
  wait_into_speech "$2" || true
  eval "$3"
  sleep 1
  eval "$4"
  start_recording "$WORK/after.raw" || recorded=1
  wait_voxira 90 "$start"
  kill -0 "$RECORDER_PID" 2>/dev/null || recorded=1
  stop_recording
  grep -qi error "$WORK/recorder.log" && recorded=1
  return "$recorded"
}

# Waits at most $1 seconds for the background VOXIRA, which counts as a
# failure of $WHAT and is killed when it runs longer. ELAPSED counts from
# $2, a reading of now.
wait_voxira() {
  local bound ended
  # The end is waited for, not polled, so that ELAPSED is exact; a sleep
  # that ends first marks the bound.
  sleep "$1" &
  bound=$!
  track_pid "$bound"
  CODE=0
  if kill -0 "$VOXIRA_PID" 2>/dev/null; then
    wait -n -p ended "$VOXIRA_PID" "$bound" || CODE=$?
  else
    # It ended, and bash reaped it, before the sleep began; starting the
    # sleep took its job off the table, so `wait -n` no longer knows it,
    # while a plain wait still has its status.
    ended=$VOXIRA_PID
    wait "$VOXIRA_PID" || CODE=$?
  fi
  ELAPSED=$(seconds_since "$2")
  if [[ "$ended" == "$bound" ]]; then
    fail "$WHAT: still running after $1s"
    kill -KILL "$VOXIRA_PID"
    CODE=0
    wait "$VOXIRA_PID" || CODE=$?
  else
    kill "$bound" 2>/dev/null || true
    wait "$bound" 2>/dev/null || true
  fi
  forget_pid "$bound"
  forget_pid "$VOXIRA_PID"
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
}

# True once the background VOXIRA has ended.
voxira_ended() {
  ! kill -0 "$VOXIRA_PID" 2>/dev/null
}

# Returns once the background VOXIRA, started while the recorder ran, has
# been heard and the sink's clock stands $1 seconds after its launch: the
# moment to make a fault "$1 s into" a text. Counts as a failure of $WHAT
# and returns 1 when nothing is heard within 20 s.
wait_into_speech() {
  if ! wait_until 20 heard_since "$LAUNCHED_AT"; then
    fail "$WHAT: nothing heard"
    return 1
  fi
  wait_recorded_to "$(awk -v b="$LAUNCHED_AT" -v s="$1" -v rate="$RATE" \
    'BEGIN { printf "%d", b + s * 2 * rate }')"
}

# The number of VOXIRA's playback streams on the private server.
voxira_streams() {
  pactl list sink-inputs | grep -c 'application.name = "VOXIRA"' || true
}

# True when the server holds $1 streams of VOXIRA.
voxira_streams_are() {
  [[ "$(voxira_streams)" == "$1" ]]
}

# Starts VOXIRA on the arguments $4... while recording, sends it the signal
# $1 once the sink's clock stands $3 s after its launch, and waits for it.
# The checks that every such run shares are made here: its stream is there
# while it speaks and gone afterwards, it ends within 1 s of the signal with
# the exit code $2, it prints nothing, and something was heard. Sets
# CODE, OUT, ERR, ELAPSED (seconds from the signal to the end) and FIRST
# (seconds from the launch to the first sound, by the sink's clock).
interrupt_while_speaking() {
  local signal=$1 want=$2 seconds=$3 start
  shift 3
  start_recording "$WORK/recording.raw"
  start_voxira "$@"
  wait_into_speech "$seconds" || true
  voxira_streams_are 1 || fail "$WHAT: no VOXIRA stream while speaking"
  start=$(now)
  kill -"$signal" "$VOXIRA_PID" 2>/dev/null || fail "$WHAT: had already ended"
  wait_voxira 10 "$start"
  stop_recording
  [[ "$CODE" == "$want" ]] || fail "$WHAT: exit code $CODE"
  [[ -z "$OUT$ERR" ]] || fail "$WHAT: printed '$OUT$ERR'"
  at_most "$ELAPSED" 1 || fail "$WHAT: took ${ELAPSED}s to end"
  [[ "$(peak_level "$WORK/recording.raw")" != 0.000000 ]] || fail "$WHAT: nothing was heard"
  wait_until 2 voxira_streams_are 0 || fail "$WHAT: a stream was left behind"
  # shellcheck disable=SC2034 # for the caller
  FIRST=$(awk -v lead="$(leading_silence "$WORK/recording.raw")" \
    -v at="$(bytes_to_seconds "$LAUNCHED_AT")" 'BEGIN { printf "%.3f", lead - at }')
}
