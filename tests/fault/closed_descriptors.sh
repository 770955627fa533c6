#!/usr/bin/env bash
# The real voxira started without some of its standard descriptors, as a
# careless script or service may start it (`voxira TEXT 2>&-`): each of the
# three closed, and each pair, 20 runs each. Every run speaks, ends within
# its bound and exits 0. A descriptor left free would be taken by the first
# pipe or socket a library opens, and stderr's redirection around the
# libraries' start would then overwrite it.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_server
start_recording "$WORK/recording.raw"

RUNS=${CLOSED_DESCRIPTOR_RUNS:-20}
# what | the redirections that close the descriptors
cases=(
  "stdin closed|<&-"
  "stdout closed|>&-"
  "stderr closed|2>&-"
  "stdin and stdout closed|<&- >&-"
  "stdin and stderr closed|<&- 2>&-"
  "stdout and stderr closed|>&- 2>&-"
)
for case in "${cases[@]}"; do
  IFS='|' read -r what closing <<<"$case"
  WHAT=$what
  silent=0 codes=()
  for ((run = 1; run <= RUNS; run++)); do
    at=$(recorded_bytes)
    code=0
    eval "timeout --kill-after=2 20 \"\$VOXIRA\" Hello world $closing" || code=$?
    # The run returns once its sound has been played; the recorder gets it
    # a moment later.
    wait_recorded 0.2 || true
    heard_since "$at" || silent=$((silent + 1))
    [[ "$code" == 0 ]] || codes+=("$code")
  done
  before=$FAILURES
  ((silent == 0)) || fail "$WHAT: silent in $silent of $RUNS runs"
  ((${#codes[@]} == 0)) || fail "$WHAT: exit codes ${codes[*]}"
  ((FAILURES > before)) || pass "$WHAT: spoke in $RUNS of $RUNS runs, exit code 0"
done
stop_recording
finish
