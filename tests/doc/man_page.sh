#!/usr/bin/env bash
# The man page renders without a single warning, both as groff formats it
# and as man-db does for the package checker, and it names every variable
# and option that the program reads.
set -uo pipefail
page=${1:?usage: $0 PATH-TO-voxira.1}
status=0
# renderer | command
cases=(
  "groff|groff -man -Tutf8 -ww $page"
  "man|man --warnings -E UTF-8 -l -Tutf8 -Z $page"
)
for case in "${cases[@]}"; do
  read -r -a command <<<"${case#*|}"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 "${command[@]}" 2>&1 >/dev/null)
  if [[ -n "$warnings" ]]; then
    echo "FAIL: ${case%%|*} warns:" >&2
    echo "$warnings" >&2
    status=1
  fi
done
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
for word in LC_ALL LC_MESSAGES LANG PULSE_SERVER XDG_RUNTIME_DIR --help --version "EXIT STATUS" crontab systemctl "at now"; do
  grep -qF -- "$word" <<<"$text" || { echo "FAIL: the page does not mention $word" >&2; status=1; }
done
((status)) || echo "all checks passed"
exit $status
