# shellcheck shell=bash
# Verdicts: one line for every check, "ok: ..." on stdout or "FAIL: ..." on
# stderr, counted in FAILURES; a test ends with finish. The expect_*
# functions judge the run that run.sh last made (CODE, OUT, ERR, ELAPSED) and
# name it by $WHAT.

fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}

pass() {
  echo "ok: $*"
}

# Returns 1, after saying how many, when a check failed.
failures_counted() {
  if ((FAILURES)); then
    echo "$FAILURES check(s) failed" >&2
    return 1
  fi
}

# Ends the test with the verdict of the checks made.
finish() {
  failures_counted || exit 1
  echo "all checks passed"
}

# The two lines that VOXIRA prints when no speech engine can be started.
no_engine_lines() {
  printf '%s\n' 'VOXIRA ERROR: Speech engine failed to initialize!' \
    'VOXIRA ERROR: Error: no compatible speech engine found.'
}

# The one line that VOXIRA prints when the audio output went for good in the
# middle of a text, and the next voice cannot be made.
engine_lost_line() {
  echo 'VOXIRA ERROR: Speech engine failed to initialize!'
}

# The run found no speech engine: the two error lines on stderr, nothing on
# stdout, exit code 0, within $1 seconds.
expect_no_engine() {
  local before=$FAILURES
  [[ "$ERR" == "$(no_engine_lines)" ]] || fail "$WHAT: stderr '$ERR'"
  [[ -z "$OUT" && "$CODE" == 0 ]] || fail "$WHAT: exit code $CODE, stdout '$OUT'"
  at_most "$ELAPSED" "$1" || fail "$WHAT: took ${ELAPSED}s"
  ((FAILURES > before)) || pass "$WHAT: the two error lines, ended after ${ELAPSED}s"
}

# The run lost its audio output for good: the one error line on stderr,
# nothing on stdout, exit code 0, ELAPSED at most $1 seconds after $2 (what
# ELAPSED counts from, "the start" unless given).
expect_engine_lost() {
  local before=$FAILURES
  [[ "$CODE" == 0 && -z "$OUT" ]] || fail "$WHAT: exit code $CODE, printed '$OUT'"
  [[ "$ERR" == "$(engine_lost_line)" ]] || fail "$WHAT: stderr '$ERR'"
  at_most "$ELAPSED" "$1" || fail "$WHAT: ended ${ELAPSED}s after ${2:-the start}"
  ((FAILURES > before)) || pass "$WHAT: the error line once, ended ${ELAPSED}s after ${2:-the start}"
}

# After run_recorded: the run printed nothing, exited 0 and spoke about as
# long as the voice itself reads the same text (WANT seconds): from LO to HI times
# that, 0.7 to 1.4 unless given.
#   expect_spoken_like LABEL WANT [LO HI]
expect_spoken_like() {
  local label=$1 want=$2 lo=${3:-0.7} hi=${4:-1.4}
  [[ -z "$OUT$ERR" ]] || fail "$label: printed '$OUT$ERR'"
  [[ "$CODE" == 0 ]] || fail "$label: exit code $CODE"
  if within_ratio "$SPOKEN" "$want" "$lo" "$hi"; then
    pass "$label: ${SPOKEN}s of speech, the voice itself ${want}s"
  else
    fail "$label: ${SPOKEN}s of speech where the voice itself takes ${want}s"
  fi
}

# After run_recorded: the run printed nothing, exited 0 and nothing was heard.
expect_silence() {
  local before=$FAILURES
  [[ -z "$OUT$ERR" ]] || fail "$WHAT: printed '$OUT$ERR'"
  [[ "$CODE" == 0 ]] || fail "$WHAT: exit code $CODE"
  [[ "$PEAK" == 0.000000 ]] || fail "$WHAT: sound was recorded (peak $PEAK)"
  ((FAILURES > before)) || pass "$WHAT: silence"
}

# After a run that lived through a fault: it exited 0 and printed nothing,
# and the recordings $@ hold at least 97% of the voiced seconds REFERENCE of
# the voice's own reading of the text (voice_recording, or use_voice for
# another voice). Sets HEARD.
expect_whole_text() {
  HEARD=$(voiced_seconds "$@")
  [[ "$CODE" == 0 && -z "$OUT$ERR" ]] || fail "$WHAT: exit code $CODE, printed '$OUT$ERR'"
  if at_least "$HEARD" "$(awk -v r="$REFERENCE" 'BEGIN { print 0.97 * r }')"; then
    pass "$WHAT: ${HEARD}s voiced of ${REFERENCE}s, ended after ${ELAPSED}s"
  else
    fail "$WHAT: only ${HEARD}s voiced of ${REFERENCE}s"
  fi
}
