#!/usr/bin/env bash
# voxira-trace from the outside: what each subcommand prints for a table of
# inputs, byte for byte.
#   trace_tool.sh PATH-TO-VOXIRA-TRACE
set -uo pipefail
TRACE=$1
WORK=$(mktemp -d "${TMPDIR:-/tmp}/voxira-trace.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
failures=0

# check NAME STDIN WANT COMMAND...
# STDIN is a printf format (so that it can hold a NUL byte); WANT is the
# exact output, its final newline included.
check() {
  local name=$1 input=$2 want=$3
  shift 3
  local got
  # shellcheck disable=SC2059  # the input is a format on purpose (see above)
  got=$(printf "$input" | "$@"; printf x)
  got=${got%x}
  if [[ "$got" == "$want" ]]; then
    echo "ok: $name"
  else
    echo "FAIL: $name"
    echo "  want: ${want@Q}"
    echo "  got:  ${got@Q}"
    failures=$((failures + 1))
  fi
}

NOW=(--now 2026-03-09T14:03:27)

# The command tail of a Windows command line.
check "a tab after a quoted name starts the tail" '"C:\\Program Files\\VOXIRA.EXE"\tDATE' \
  $'\\tDATE\n' "$TRACE" tail
check "trailing spaces stay" 'voxira.exe    Hello  ' $'Hello  \n' "$TRACE" tail
check "a bare name leaves nothing" 'voxira.exe' $'\n' "$TRACE" tail
check "bytes are escaped" 'v.exe caf\351 \\ \r\n' $'caf\\xe9 \\\\ \\r\\n\n' "$TRACE" tail

# Whole runs of the main routine: the probe's empty text comes first.
check "DATE" 'date' $'speak \nspeak Today is 03-09-2026\nexit 0\n' "$TRACE" run "${NOW[@]}"
check "TIME DATE" 'TIME date' $'speak \nspeak It is 14:03:27 on 03-09-2026\nexit 0\n' \
  "$TRACE" run "${NOW[@]}"
check "the empty tail gets the greeting" '' \
  $'speak \nspeak Hello? Is this thing on? Can you hear me?\\r\\n\nexit 0\n' "$TRACE" run
check "a NUL byte is spoken" 'a\000b' $'speak \nspeak a\\x00b\nexit 0\n' "$TRACE" run
check "no engine: two boxes, nothing spoken" 'Hello' \
  $'speak \nbox error VOXIRA ERROR | Speech engine failed to initialize!\nbox error VOXIRA ERROR | Error: no compatible speech engine found.\nexit 0\n' \
  "$TRACE" run --no-engine
about=$(printf '/?' | "$TRACE" run --no-engine)
if [[ "$about" == "box about About VOXIRA | VOXIRA version 20070605\\r\\n\\r\\nThis is a simple tool"* &&
      "$about" == *" Everything else will be spoken as normal text."$'\nexit 0' ]]; then
  echo "ok: /? shows the about box and nothing else"
else
  echo "FAIL: /? shows the about box: ${about@Q}"
  failures=$((failures + 1))
fi

# A named file read aloud, through run and through chunks.
printf 'One. Two. Three. Four. Five. Six.' >"$WORK/six.txt"
printf 'Hello world. How are you?\r\nFine.' >"$WORK/two lines.txt"
mkdir "$WORK/folder"
check "a quoted file name with spaces is read" "\"$WORK/two lines.txt\"" \
  $'speak \nspeak \\r\\nHello world.\nspeak  How are you?\nspeak \\r\\nFine.\nexit 0\n' "$TRACE" run
check "the chunks of a file" '' \
  $'speak \\r\\nOne.\nspeak  Two. Three.\nspeak  Four. Five. Six.\nexit 0\n' \
  "$TRACE" chunks "$WORK/six.txt"
check "chunks counted" '' $'3 35\n' "$TRACE" chunks --count "$WORK/six.txt"
check "a folder is declined" '' $'exit 0\n' "$TRACE" chunks "$WORK/folder"
check "a missing file is declined" '' $'exit 0\n' "$TRACE" chunks "$WORK/missing.txt"

# The splitter.
check "the first sentence end" '\r\nHello world. How are you?' $'14\n' "$TRACE" split 0
check "starting over from the front" 'First line. Pi is 3.14' $'11\n' "$TRACE" split 11
check "beyond the end" ' How are you?' $'0\n' "$TRACE" split 14

# Misuse is reported on stderr with exit code 2.
"$TRACE" bogus 2>/dev/null
if [[ $? -eq 2 ]]; then echo "ok: unknown subcommand"; else
  echo "FAIL: unknown subcommand"; failures=$((failures + 1)); fi

echo "$failures failed"
[[ $failures -eq 0 ]]
