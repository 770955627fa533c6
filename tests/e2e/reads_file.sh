#!/usr/bin/env bash
# A file named on the command line is read aloud, sentence by sentence, for
# about as long as espeak-ng's own reading of it: under a plain name, under a
# name with spaces given as one argument, and under that name in quotes.
source "$(dirname "$0")/lib.sh"
start_server

cd "$WORK"
cat >story.txt <<'TEXT'
The morning train was late again.
Nobody on the platform seemed surprised.
When it finally arrived, everyone climbed aboard in silence.
TEXT
cp story.txt "FILE WITH SPACES.txt"
want=$(espeak_seconds story.txt)

cases=(story.txt "FILE WITH SPACES.txt" '"FILE WITH SPACES.txt"')
for name in "${cases[@]}"; do
  run_recorded "$name"
  [[ -z "$OUT$ERR" ]] || fail "$name: printed '$OUT$ERR'"
  [[ "$CODE" == 0 ]] || fail "$name: exit code $CODE"
  if within_ratio "$SPOKEN" "$want" 0.7 1.4; then
    pass "$name: ${SPOKEN}s of speech, espeak-ng ${want}s"
  else
    fail "$name: ${SPOKEN}s of speech where espeak-ng reads the file in ${want}s"
  fi
done
finish
