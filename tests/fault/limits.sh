#!/usr/bin/env bash
# The real voxira under tight resource limits (ulimit), 10 runs each. Where
# nothing can be spoken (32 MiB of address space, 5 descriptors, some of
# them taken by what the test inherited) every run ends at once with the
# program's own answer: exit code 0 with its two error lines, or 255 (no
# memory to start) with nothing, never an abort and never a library's own
# line. Where espeak-ng itself still plays (checked here first), voxira
# speaks too, in a Dutch locale, where espeak-ng is its voice: 112 MiB of
# address space, 10 descriptors (its stream and espeak-ng's voice files,
# stderr kept aside while the libraries start, and the queue of runs that
# take turns).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_server
start_recording "$WORK/recording.raw"

RUNS=${LIMIT_RUNS:-10}

# Runs "$2..." under the limit "ulimit $1"; sets CODE, OUT, ERR, ELAPSED and
# HEARD (true or false). With ONLY_STANDARD=1 the descriptors that the test
# itself was given beyond the standard three (ctest passes some) are closed
# first, so that the limit counts the same for the program and espeak-ng.
run_limited() {
  local limit=$1 at
  shift
  at=$(recorded_bytes)
  # shellcheck disable=SC2016 # the inner shell's words
  run_bounded 20 bash -c '
    if [[ -n "${ONLY_STANDARD:-}" ]]; then
      for fd in /proc/self/fd/*; do
        fd=${fd##*/}
        if ((fd > 2)); then eval "exec $fd>&-" 2>/dev/null || true; fi
      done
    fi
    ulimit '"$limit"' && exec "$@"' limited "$@"
  wait_recorded 0.2 || true
  HEARD=false
  if heard_since "$at"; then HEARD=true; fi
}

# The limits under which nothing can be said.
for limit in "-v 32768" "-n 5"; do
  WHAT="ulimit $limit"
  before=$FAILURES
  codes=()
  for ((run = 1; run <= RUNS; run++)); do
    run_limited "$limit" "$VOXIRA" Hello world
    codes+=("$CODE")
    case "$CODE" in
      0) [[ "$ERR" == "$(no_engine_lines)" || -z "$ERR" ]] || fail "$WHAT: stderr '$ERR'" ;;
      255) [[ -z "$ERR" ]] || fail "$WHAT: exit code 255 with stderr '$ERR'" ;;
      *) fail "$WHAT: exit code $CODE, stderr '$ERR'" ;;
    esac
    [[ -z "$OUT" ]] || fail "$WHAT: stdout '$OUT'"
    at_most "$ELAPSED" 5 || fail "$WHAT: took ${ELAPSED}s"
  done
  ((FAILURES > before)) || pass "$WHAT: the program's own answer, exit codes ${codes[*]}"
done

# The limits under which espeak-ng plays, and so must voxira.
export ONLY_STANDARD=1 LANG=nl_NL.UTF-8
for limit in "-v 114688" "-n 10"; do
  WHAT="ulimit $limit"
  run_limited "$limit" espeak-ng -v nl "Hello world"
  if ! $HEARD; then
    echo "skipped: $WHAT, where espeak-ng itself plays nothing here"
    continue
  fi
  before=$FAILURES
  silent=0
  for ((run = 1; run <= RUNS; run++)); do
    run_limited "$limit" "$VOXIRA" Hello world
    $HEARD || silent=$((silent + 1))
    [[ "$CODE" == 0 && -z "$OUT$ERR" ]] || fail "$WHAT: exit code $CODE, printed '$OUT$ERR'"
  done
  ((silent == 0)) || fail "$WHAT: silent in $silent of $RUNS runs, where espeak-ng plays"
  ((FAILURES > before)) || pass "$WHAT: spoke in $RUNS of $RUNS runs, as espeak-ng does"
done
stop_recording
finish
