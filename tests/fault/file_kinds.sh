#!/usr/bin/env bash
# Names and files that the reader must decline, refuse or read without
# fuss: each run of the whole command (voxira-trace run, the real file branch
# on the real file system) ends at once, exits 0, prints nothing on stderr,
# and speaks exactly what it still can. Runs as an ordinary user, for whom an
# unreadable file is unreadable.
source "$(dirname "$0")/lib.sh"

cd "$WORK"
# The build tree may not be reachable for another user.
cp "$TRACE" "$WORK/voxira-trace"
TRACE=$WORK/voxira-trace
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
long_tail=$(printf 'word %.0s' {1..20000})  # 100 000 bytes

# check WHAT TAIL [LINE...]: the tail TAIL, given to the program, speaks the
# chunks LINE... (as voxira-trace prints them) after the engine probe.
check() {
  WHAT=$1
  printf '%s' "$2" >"$WORK/tail"
  shift 2
  STDIN=$WORK/tail run_bounded 10 "${LAUNCH[@]}" "$TRACE" run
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
check "FIFO without a writer" fifo 'speak fifo'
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
finish
