#!/usr/bin/env bash
# The version is written once, in the project line of the top CMakeLists.txt,
# and handed from there to the code, the Windows resource and manifest and
# the zip's name. Two files must carry it as text: the man page's header line
# and the newest entry of debian/changelog (its upstream part, before the
# Debian revision). Both must say what the project says.
set -uo pipefail
version=${1:?usage: $0 VERSION SOURCE-DIR}
top=${2:?usage: $0 VERSION SOURCE-DIR}
status=0
# what | the version that file gives
man=$(sed -n '1s/^\.TH VOXIRA 1 [^ ]* "VOXIRA \([^"]*\)" .*/\1/p' "$top/doc/voxira.1")
changelog=$(sed -n '1s/^voxira (\([^)-]*\)-[^)]*) .*/\1/p' "$top/debian/changelog")
cases=("the man page's header line|$man" "debian/changelog|$changelog")
for case in "${cases[@]}"; do
  given=${case#*|}
  if [[ "$given" == "$version" ]]; then
    echo "ok: ${case%%|*} says $version"
  else
    echo "FAIL: ${case%%|*} says '$given', the project $version" >&2
    status=1
  fi
done
exit $status
