#!/usr/bin/env bash
# Names and files that the reader must decline, refuse or read without
# fuss: each run of the whole command (voxira-trace run, which reads a named
# file aloud from the real file system) ends at once, exits 0, prints nothing on stderr,
# and speaks exactly what it still can. Pipes named on the command line (a
# FIFO, a process substitution, standard input) are read like files, as their
# writer writes. Runs as an ordinary user, for whom an unreadable file is
# unreadable.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"

cd "$WORK"
# The build tree may not be reachable for another user.
cp "$TRACE" "$WORK/voxira-trace"
TRACE=$WORK/voxira-trace
cp "$VOXIRA" "$WORK/voxira"
VOXIRA=$WORK/voxira
LAUNCH=()
if ((EUID == 0)); then
  LAUNCH=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

printf 'Not for you.' >secret.txt
chmod 000 secret.txt
mkdir notes
printf 'Inside.' >notes/inside.txt
ln -s loop loop
mkfifo fifo
printf 'One. Two\rThree.\rFour' >cr.txt
printf 'One. Two\nThree.\nFour' >lf.txt
printf 'A\0B. C\0' >nul.txt
printf 'Said. \x1aNever read.' >said.txt
head -c 4096 /dev/zero | tr '\0' '\032' >eof.txt
: >empty.txt
long_name=$(printf 'n%.0s' {1..300})
long_tail=$(word_tail)

# check WHAT TAIL [LINE...]: the tail TAIL, given to the program, speaks the
# chunks LINE... (as voxira-trace prints them) after the engine probe. The
# program is run as "${RUN[@]}", the tail on its stdin.
RUN=("${LAUNCH[@]}" "$TRACE" run)
check() {
  WHAT=$1
  printf '%s' "$2" >"$WORK/tail"
  shift 2
  STDIN=$WORK/tail run_bounded 10 "${RUN[@]}"
  local want
  want=$(printf '%s\n' 'speak ' "$@" 'exit 0')
  [[ "$OUT" == "$want" ]] || fail "$WHAT: printed '$OUT', want '$want'"
  [[ -z "$ERR" ]] || fail "$WHAT: stderr '$ERR'"
  [[ "$CODE" == 0 ]] || fail "$WHAT: exit code $CODE"
  at_most "$ELAPSED" 5 || fail "$WHAT: took ${ELAPSED}s"
  pass "$WHAT"
}

# Files the test accepts but the open refuses: nothing is spoken.
check "unreadable file" secret.txt
check "folder name ending in /" notes/
# Names the test declines: spoken as text.
check "folder" notes 'speak notes'
check "device /dev/null" /dev/null 'speak /dev/null'
check "device /dev/zero" /dev/zero 'speak /dev/zero'
check "symlink loop" loop 'speak loop'
check "name of 300 bytes" "$long_name" "speak $long_name"
check "tail of 100 KB" "$long_tail" "speak $long_tail"
check "tail of invalid UTF-8" $'caf\xc3 \xff\xfe na\xefve' 'speak caf\xc3 \xff\xfe na\xefve'
# Files read as they stand: CR and LF alike here, NUL an ordinary byte,
# nothing after 0x1A.
check "CR-only line ends" cr.txt 'speak \r\nOne.' 'speak  Two\r\nThree.' 'speak \r\nFour'
check "LF-only line ends" lf.txt 'speak \r\nOne.' 'speak  Two\r\nThree.' 'speak \r\nFour'
check "NUL bytes" nul.txt 'speak \r\nA\x00B.' 'speak  C\x00'
check "0x1A ends the text" said.txt 'speak \r\nSaid.'
check "file of 0x1A bytes" eof.txt
check "empty file" empty.txt

# Pipes, read with the same rules as the file cr.txt, whatever the pauses of
# their writer. A FIFO nobody writes to is given up within a second.
check "FIFO without a writer" fifo
at_most "$ELAPSED" 1 || fail "$WHAT: took ${ELAPSED}s"
{ printf 'One. Two\r' && sleep 0.3 && printf 'Three.\rFour'; } >fifo &
track_pid "$!"
check "FIFO with a writer" fifo 'speak \r\nOne.' 'speak  Two\r\nThree.' 'speak \r\nFour'
# A process substitution hands the program a pipe as /dev/fd/N. The shell
# that makes it runs as the same user, who may then open it by that name.
# shellcheck disable=SC2016 # the inner shell's words
RUN=("${LAUNCH[@]}" bash -c \
  'exec "$0" run 3< <(printf "One. Two\r" && sleep 0.3 && printf "Three.\rFour")' "$TRACE")
check "process substitution" /dev/fd/3 'speak \r\nOne.' 'speak  Two\r\nThree.' 'speak \r\nFour'
RUN=("${LAUNCH[@]}" "$TRACE" run)

# Standard input named as /dev/stdin, heard through the real program: the
# piped text is spoken, not the name. An empty tail speaks the greeting and
# leaves a pipe on stdin alone.
if command -v pulseaudio >/dev/null && command -v sox >/dev/null; then
  start_server
  printf 'Hello from a pipe.\nThis text came in through standard input, line by line.\n' >piped.txt
  printf 'Hello? Is this thing on? Can you hear me?\n' >greeting.txt
  # what | tail | the piped file | the file whose reading by the voice itself it sounds like
  cases=(
    "/dev/stdin from a pipe|/dev/stdin|piped.txt|piped.txt"
    "empty tail with a pipe on stdin||piped.txt|greeting.txt"
  )
  for case in "${cases[@]}"; do
    IFS='|' read -r what tail piped heard <<<"$case"
    want=$(voice_seconds "$heard")
    # The pipe is made by a shell of the user that runs the program.
    saved=("${LAUNCH[@]}")
    # shellcheck disable=SC2016 # the inner shell's words
    LAUNCH=("${saved[@]}" bash -c 'cat "$1" | exec "$0" ${2:+"$2"}')
    run_recorded "$WORK/$piped" "$tail"
    LAUNCH=("${saved[@]}")
    expect_spoken_like "$what" "$want"
  done
else
  echo "skipped: /dev/stdin through the real program (no pulseaudio or sox)"
fi
finish
