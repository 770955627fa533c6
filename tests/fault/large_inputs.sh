#!/usr/bin/env bash
# Files of one line of 10 MB: with no sentence end at all, with sentences
# behind spaces, with sentences behind lone LF bytes. Each is read to its end
# in a few seconds at most (a reader that searched the whole pending text
# again after every cut would take hours), and every byte of it is spoken:
# the byte count of the chunks is the file's size plus the CR LF before the
# line and one CR for every LF.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"

size=$((10 * 1024 * 1024))
head -c "$size" /dev/zero | tr '\0' w >"$WORK/no-end.txt"
repeated_line 'Here is one sentence. And here is another one!' ' ' "$size" >"$WORK/sentences.txt"
repeated_line 'Here is one sentence. And here is another one!' '\n' "$size" >"$WORK/lone-lf.txt"

# file | chunks wanted ("any" when only the bytes are checked)
cases=(
  "no-end.txt|1"
  "sentences.txt|any"
  "lone-lf.txt|any"
)
for case in "${cases[@]}"; do
  file=${case%%|*}
  want_chunks=${case#*|}
  WHAT="one line of 10 MB, $file"
  run_bounded 60 "$TRACE" chunks --count "$WORK/$file"
  lf=$(tr -cd '\n' <"$WORK/$file" | wc -c)
  read -r chunks bytes rest <<<"$OUT"
  [[ "$bytes" == $((size + 2 + lf)) && -z "$rest" ]] ||
    fail "$WHAT: printed '$OUT', want $((size + 2 + lf)) bytes"
  [[ "$want_chunks" == any || "$chunks" == "$want_chunks" ]] ||
    fail "$WHAT: $chunks chunks, want $want_chunks"
  [[ -z "$ERR" && "$CODE" == 0 ]] || fail "$WHAT: exit code $CODE, stderr '$ERR'"
  at_most "$ELAPSED" 10 || fail "$WHAT: took ${ELAPSED}s"
  pass "$WHAT: $chunks chunks in ${ELAPSED}s"
done
finish
