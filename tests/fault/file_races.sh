#!/usr/bin/env bash
# The file changes under the reader. voxira-trace reads the named file aloud
# as the program does, from the real file system; each run must end at once, exit 0, print nothing
# on stderr and speak what it still can.
#
# Between the file test and the open: gdb stops the program where the test
# has answered and the reading begins, the file is changed, and it goes on.
# While the file is read: the program's output goes into a pipe that is not
# read yet, so it stops in the middle of its first read buffer once the pipe
# is full; the file is changed, and then the pipe is drained.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
cd "$WORK"

# Between the test and the open. change | chunks spoken after it
cases=(
  "rm f.txt|"
  "rm f.txt && mkfifo f.txt|"
  "truncate -s 0 f.txt|"
  "rm f.txt && mkdir f.txt|"
  "ln -sf /dev/zero f.txt|"
  "printf 'Other. Text' >g.txt && mv g.txt f.txt|speak \\r\\nOther.;speak  Text"
)
for case in "${cases[@]}"; do
  change=${case%%|*}
  WHAT="between test and open: $change"
  rm -rf f.txt
  printf 'One. Two.' >f.txt
  # LeakSanitizer, in a sanitizer build, cannot work under a debugger.
  # shellcheck disable=SC2016 # $_exitcode is gdb's
  ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 run_bounded 30 \
    gdb -q -nx -batch -ex 'break voxira::ReadFileAloud' \
    -ex "run chunks f.txt >$WORK/trace.out 2>$WORK/trace.err" -ex "shell $change" \
    -ex continue -ex 'quit $_exitcode' "$TRACE"
  want=$(tr ';' '\n' <<<"${case#*|}" | sed '/^$/d'; echo 'exit 0')
  grep -q '^Breakpoint 1, voxira::ReadFileAloud' <<<"$OUT" || fail "$WHAT: never stopped: $OUT $ERR"
  [[ "$(cat trace.out)" == "$want" ]] || fail "$WHAT: printed '$(cat trace.out)', want '$want'"
  [[ ! -s trace.err ]] || fail "$WHAT: stderr '$(cat trace.err)'"
  [[ "$CODE" == 0 ]] || fail "$WHAT: exit code $CODE"
  at_most "$ELAPSED" 10 || fail "$WHAT: took ${ELAPSED}s"
  pass "$WHAT"
done

# True once the process $1 has read from f.txt and waits to write into its
# full output pipe: blocked in write(2) on fd 1, the file open at a position
# past 0.
stalled_in_the_file() {
  local call fd _ link
  read -r call fd _ <"/proc/$1/syscall" || return 1
  [[ "$call" == 1 && "$fd" == 0x1 ]] || return 1
  for link in "/proc/$1/fd/"*; do
    if [[ "$(readlink "$link")" == "$WORK/f.txt" ]] &&
      (($(awk '/^pos:/ { print $2 }' "/proc/$1/fdinfo/${link##*/}") > 0)); then
      return 0
    fi
  done
  return 1
}

# While it is read. A file of $lines lines "Line K is here.", each its own
# chunk. change | whether all of it is still spoken
lines=100000
seq "$lines" | awk '{ printf "Line %d is here.\r\n", $1 }' >original.txt
cases=(
  "truncate -s 0 f.txt|part"
  "rm f.txt|all"
  "printf 'Other.' >g.txt && mv g.txt f.txt|all"
  "rm f.txt && mkfifo f.txt|all"
)
for case in "${cases[@]}"; do
  change=${case%%|*}
  WHAT="while read: $change"
  rm -rf f.txt out.pipe
  cp original.txt f.txt
  mkfifo out.pipe
  "$TRACE" chunks "$WORK/f.txt" >out.pipe 2>trace.err &
  pid=$!
  track_pid "$pid"
  exec 3<out.pipe
  wait_until 10 stalled_in_the_file "$pid" ||
    fail "$WHAT: the file was never read, or the output pipe never filled"
  start=$(now)
  eval "$change"
  timeout 20 cat <&3 >trace.out || fail "$WHAT: output did not end"
  exec 3<&-
  CODE=0
  wait "$pid" || CODE=$?
  forget_pid "$pid"
  ELAPSED=$(seconds_since "$start")
  # Whole lines 1 to m in order, at most one cut-off line after them, then
  # the exit line.
  read -r spoken cut ended < <(awk '
    $0 == "exit 0" { ended = NR; next }
    $0 == "speak \\r\\nLine " (m + 1) " is here." && !cut && !ended { ++m; next }
    index("speak \\r\\nLine " (m + 1) " is here.", $0) == 1 && !cut && !ended { cut = 1; next }
    { bad = 1 }
    END { print (bad ? -1 : m), cut + 0, (ended == NR) }' trace.out)
  ((spoken >= 0 && ended == 1)) || fail "$WHAT: not the file's lines in order: $(head -c 300 trace.out)"
  if [[ "${case#*|}" == all ]]; then
    ((spoken == lines && cut == 0)) || fail "$WHAT: spoke $spoken of $lines lines"
  else
    ((spoken > 0 && spoken < lines)) || fail "$WHAT: spoke $spoken of $lines lines"
  fi
  [[ ! -s trace.err ]] || fail "$WHAT: stderr '$(cat trace.err)'"
  [[ "$CODE" == 0 ]] || fail "$WHAT: exit code $CODE"
  at_most "$ELAPSED" 10 || fail "$WHAT: took ${ELAPSED}s"
  pass "$WHAT: spoke $spoken of $lines lines"
done
finish
