#!/usr/bin/env bash
# The usage requests and the GNU options print on stdout, byte for byte, and
# nothing on stderr; they exit 0 and speak nothing, also with a sound server
# to hear them. (Anything more than the option alone is a text to speak;
# speaks_tail.sh hears that.)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_server

here=$(dirname "$(realpath "$0")")
printf 'voxira 20070605\n' >"$WORK/version.txt"
# arguments | the file stdout must equal
cases=(
  "/?|$here/about.txt"
  "?|$here/about.txt"
  "--help|$here/about.txt"
  "--version|$WORK/version.txt"
)
for case in "${cases[@]}"; do
  arg=${case%%|*}
  want=${case#*|}
  run_recorded "$arg"
  if cmp -s "$WORK/out" "$want" && [[ -z "$ERR" && "$CODE" == 0 && "$PEAK" == 0.000000 ]]; then
    pass "'$arg' printed its text and nothing else"
  else
    fail "'$arg': exit $CODE, peak $PEAK, stderr '$ERR', stdout differs by: $(diff <(cat -A "$WORK/out") <(cat -A "$want") | head -5)"
  fi
done
finish
