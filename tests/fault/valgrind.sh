#!/usr/bin/env bash
# voxira reads a file aloud under valgrind's memcheck into a private
# PulseAudio server, and runs once more with no audio server at all: no
# invalid access, no use of uninitialised memory and no leak is reported
# (see valgrind.supp for the one block that is not counted), the speech is
# heard, and the program's output is what it is without valgrind.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
suppressions=$(realpath "$(dirname "$0")/valgrind.supp")
cd "$WORK"
printf 'Valgrind is watching. It hears two sentences.\r\nAnd a last line.\n' >f.txt

memcheck=(valgrind --tool=memcheck --leak-check=full "--errors-for-leak-kinds=definite,possible"
  --error-exitcode=99 --track-origins=yes
  --suppressions="$suppressions" --log-file="$WORK/memcheck.log")

# Shows memcheck's findings, if any, and whether it ran clean.
memcheck_clean() {
  if [[ "$CODE" == 99 ]] || ! grep -q 'ERROR SUMMARY: 0 errors' "$WORK/memcheck.log"; then
    sed -n '/HEAP SUMMARY/,$p;/Invalid\|uninitialised/,+12p' "$WORK/memcheck.log" | head -120 >&2
    return 1
  fi
}

start_server
WHAT="a file read aloud under memcheck"
LAUNCH=("${memcheck[@]}")
run_recorded f.txt
memcheck_clean || fail "$WHAT: memcheck reported errors"
[[ "$CODE" == 0 && -z "$OUT$ERR" ]] || fail "$WHAT: exit code $CODE, printed '$OUT$ERR'"
at_least "$SPOKEN" 2 || fail "$WHAT: only ${SPOKEN}s of speech heard"
pass "$WHAT: clean, ${SPOKEN}s of speech in ${ELAPSED}s"

WHAT="no audio server, under memcheck"
PULSE_SERVER=unix:$WORK/missing run_bounded 120 "${memcheck[@]}" "$VOXIRA" f.txt
memcheck_clean || fail "$WHAT: memcheck reported errors"
expect_no_engine 120
finish
