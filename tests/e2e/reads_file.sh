#!/usr/bin/env bash
# A file named on the command line is read aloud, sentence by sentence, for
# about as long as the English voice's own reading of it: under a plain name, under a
# name with spaces given as one argument, and under that name in quotes. A
# NUL byte in the text is read past, not taken for its end.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_server

cd "$WORK"
cat >story.txt <<'TEXT'
The morning train was late again.
Nobody on the platform seemed surprised.
When it finally arrived, everyone climbed aboard in silence.
TEXT
cp story.txt "FILE WITH SPACES.txt"
printf 'The first half\0and the second half of the line.\n' >nul.txt
printf 'The first half and the second half of the line.\n' >nul-read.txt

# argument | a file whose reading by the voice itself the speech should match
cases=(
  "story.txt|story.txt"
  "FILE WITH SPACES.txt|story.txt"
  '"FILE WITH SPACES.txt"|story.txt'
  "nul.txt|nul-read.txt"
)
for case in "${cases[@]}"; do
  name=${case%%|*}
  want=$(voice_seconds "${case#*|}")
  run_recorded "$name"
  expect_spoken_like "$name" "$want"
done
finish
